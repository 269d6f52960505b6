// The base grid's cell store: texts, per-cell properties, attached objects, the display hooks and
// the undo/redo link.
#include "grid/core/base_grid.h"

#include <algorithm>

#include "grid/core/undo_redo.h"
#include "grid/support/wide_text.h"

namespace grid {

// FDefFont and FDefBrush are scratch objects that CreateCellProperties fills anew for each cell,
// which spares it a font and a brush per call.
TBaseGrid::TBaseGrid(ui::TComponent* owner)
    : TObjStringGrid(owner),
      FDefFont(std::make_unique<ui::TFont>()),
      FDefBrush(std::make_unique<ui::TBrush>()) {
    SetGridLineWidth(1);
    SetDefaultDrawing(false);
}

TBaseGrid::~TBaseGrid() {
    // Unlinked first, so the undo component no longer points at this grid while its cells are
    // being freed.
    SetUndoRedo(nullptr);
    FDefFont.reset();
    FDefBrush.reset();
    // The framework keeps cells beyond lowered counts, so every slot properties were ever put in
    // is freed.
    FreeCellPropsRect(0, 0, std::max(ColCount() - 1, FPropsMaxCol), std::max(RowCount() - 1, FPropsMaxRow));
}

// ---- settings -----------------------------------------------------------------------------------

void TBaseGrid::SetDefaultDrawing(bool v) {
    // The wish is only remembered here; the framework is told false whatever v is, because
    // DoPaintCell paints the cells.
    FDefaultDrawing = v;
    TObjStringGrid::SetDefaultDrawing(false);
}

// The base painter draws every line itself, so the framework's lines take no room.
void TBaseGrid::SetGridLineWidth(int v) {
    FGridLineWidth = v;
    TObjStringGrid::SetGridLineWidth(0);
    Invalidate();
}

void TBaseGrid::SetGridLineColor(ui::TColor v) {
    FGridLineColor = v;
    Invalidate();
}

void TBaseGrid::SetGridFixedLineColor(ui::TColor v) {
    FGridFixedLineColor = v;
    Invalidate();
}

namespace {
// Shared by the setters below: an unchanged value costs no repaint, and a new one is stored before
// the repaint is asked for.
template <typename T>
void StoreAndInvalidate(TBaseGrid& grid, T& field, T value) {
    if (field == value) return;
    field = value;
    grid.Invalidate();
}
}  // namespace

void TBaseGrid::SetActiveRowShow(bool v) {
    StoreAndInvalidate(*this, FActiveRowShow, v);
}
void TBaseGrid::SetActiveRowColor(ui::TColor v) {
    StoreAndInvalidate(*this, FActiveRowColor, v);
}
void TBaseGrid::SetActiveRowColorTo(ui::TColor v) {
    StoreAndInvalidate(*this, FActiveRowColorTo, v);
}
void TBaseGrid::SetActiveRowMirrorColor(ui::TColor v) {
    StoreAndInvalidate(*this, FActiveRowMirrorColor, v);
}
void TBaseGrid::SetActiveRowMirrorColorTo(ui::TColor v) {
    StoreAndInvalidate(*this, FActiveRowMirrorColorTo, v);
}
void TBaseGrid::SetSelectionStyle(TGridSelectionStyle v) {
    StoreAndInvalidate(*this, FSelectionStyle, v);
}

// Rows at the end, moved into place one by one: the framework grid has no row insertion of its own.
void TBaseGrid::UndoInsertRows(int row, int count, int /*hiddenAbove*/) {
    // With 5 rows, row 2 and count 2, row 5 is appended and moved to 2, then row 6 is appended and
    // moved to 3. Each new row goes in below the one before.
    for (int k = 0; k < count; ++k) {
        SetRowCount(RowCount() + 1);
        MoveRow(RowCount() - 1, row + k);
    }
}

void TBaseGrid::UndoRemoveRows(int row, int count) {
    // row stays the same on each turn, because moving a row to the end brings the next one up into
    // its place. The bound on RowCount ends the loop early when fewer than count rows are left.
    for (int k = 0; k < count && row < RowCount(); ++k) {
        MoveRow(row, RowCount() - 1);
        // Emptied before the count drops: the framework keeps cells beyond it, and the old texts
        // would show again when the count is next raised.
        for (int c = 0; c < ColCount(); ++c) SetCellEx(c, RowCount() - 1, QString());
        SetRowCount(RowCount() - 1);
    }
}

// One row brought to each place in turn, the rows between shifting down by one.
void TBaseGrid::UndoReorderRows(int first, const std::vector<int>& from) {
    // from[k] is the offset, counted from first, of the row that belongs at place k. For {2, 0,
    // 1}, held starts as {0, 1, 2}; offset 2 is found at place 2, that row is moved to first, and
    // held becomes {2, 0, 1}. The other two places then match, so one move is enough.
    std::vector<int> held(from.size());  // by place: the offset the row there came from
    for (std::size_t k = 0; k < held.size(); ++k) held[k] = static_cast<int>(k);
    for (std::size_t k = 0; k < from.size(); ++k) {
        // The search starts at k, so places already settled are not touched again. An offset that
        // is not found from there on is skipped.
        const auto at = std::find(held.begin() + static_cast<std::ptrdiff_t>(k), held.end(), from[k]);
        if (at == held.end() || at == held.begin() + static_cast<std::ptrdiff_t>(k)) continue;
        MoveRow(first + static_cast<int>(at - held.begin()), first + static_cast<int>(k));
        // Repeats on held what MoveRow did to the grid; later searches rely on the two agreeing.
        std::rotate(held.begin() + static_cast<std::ptrdiff_t>(k), at, at + 1);
    }
}

void TBaseGrid::SetUndoRedo(TZvGridUndoRedo* value) {
    if (value == FUndoRedo) return;
    TZvGridUndoRedo* old = FUndoRedo;
    // Stored before either component is told, so a call back into this setter with the same value
    // ends at the test above.
    FUndoRedo = value;
    if (old) {
        RemoveFreeNotification(old);
        // The old component is released only if it still belongs to this grid; one already given
        // to another grid keeps that link.
        if (old->Grid() == this) old->SetGrid(nullptr);
    }
    if (FUndoRedo) {
        // Asks to be told when the component is destroyed; Notification then clears the pointer.
        FreeNotification(FUndoRedo);
        FUndoRedo->SetGrid(this);
    }
}

void TBaseGrid::Notification(ui::TComponent* component, ui::TOperation operation) {
    // Without this the pointer would outlive its component, and the SetUndoRedo call in the
    // destructor would use a destroyed object.
    if (operation == ui::opRemove && component == FUndoRedo) FUndoRedo = nullptr;
    TObjStringGrid::Notification(component, operation);
}

QString TBaseGrid::GetEditText(int col, int row) {
    return TObjStringGrid::GetEditText(col, row);
}
void TBaseGrid::SetEditText(int col, int row, const QString& value) {
    TObjStringGrid::SetEditText(col, row, value);
}

// ---- cell properties --------------------------------------------------------------------------

TCellProperties* TBaseGrid::GetGridObject(int col, int row) const {
    // The cast is unchecked, so the framework's object slots must hold nothing but
    // TCellProperties. Other data for a cell goes through SetObjectEx or SetGraphicObjectEx.
    return static_cast<TCellProperties*>(Objects(col, row));
}

// Stores the pointer and does not free what the slot held. The two marks only grow, even when a
// slot is emptied: they tell the destructor how far properties ever reached.
void TBaseGrid::SetGridObject(int col, int row, TCellProperties* value) {
    SetObjects(col, row, value);
    if (value) {
        FPropsMaxCol = std::max(FPropsMaxCol, col);
        FPropsMaxRow = std::max(FPropsMaxRow, row);
    }
}

bool TBaseGrid::HasCellProperties(int col, int row) const {
    // The range tests come first, so the slot is not read for a negative column or row.
    return col >= 0 && col < TotalColCount() && row >= 0 && GetGridObject(col, row) != nullptr;
}

// Asking creates: a cell without properties gets them here. Use HasCellProperties to find out
// whether a cell has any.
TCellProperties* TBaseGrid::GetCellProperties(int col, int row) {
    TCellProperties* props = GetGridObject(col, row);
    return props ? props : CreateCellProperties(col, row);
}

void TBaseGrid::ApplyDefaults(TCellProperties& props, const ui::TFont& font, const ui::TBrush& brush,
                              ui::TColor colorTo, TAlignment ha, TVAlignment va, bool ww,
                              TCellGradientDirection gd) {
    // The fields are written directly, not through the setters that SetGraphicObjectEx uses to get
    // a repaint.
    props.FCalcType = acNONE;
    props.FAlignment = ha;
    props.FVAlignment = va;
    props.FWordWrap = ww;
    props.FFontName = font.Name();
    props.FFontSize = font.Size();
    props.FFontStyle = font.Style();
    props.FFontColor = font.Color();
    props.FBrushColor = brush.Color();
    props.FBrushColorTo = colorTo;
    props.FGradientDirection = gd;
}

TCellProperties* TBaseGrid::CreateCellProperties(int col, int row) {
    auto* props = new TCellProperties(this, col, row);
    // Put in the slot before the defaults are asked for, so an override that looks up this cell's
    // properties finds this object and does not create a second one. The slot must be empty on
    // entry, since its old content is not freed.
    SetGridObject(col, row, props);
    bool ww = FWordWrap;
    ui::TColor colorTo = ui::clNone, mirror = ui::clNone, mirrorTo = ui::clNone;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    TCellGradientDirection gd = GradientVertical;
    // The mirror colours are needed for the call but are not kept in the properties.
    GetDefaultVisualProperties(col, row, *FDefFont, *FDefBrush, colorTo, mirror, mirrorTo, ha, va, ww, gd);
    ApplyDefaults(*props, *FDefFont, *FDefBrush, colorTo, ha, va, ww, gd);
    return props;
}

void TBaseGrid::SetCellProperties(int col, int row, TCellProperties* value) {
    TCellProperties* old = GetGridObject(col, row);
    // Giving a cell the object it already has must stop here, or the delete would free the very
    // object being stored. Any other old object is freed, so callers must not hold on to it.
    if (old == value) return;
    delete old;
    SetGridObject(col, row, value);
}

// ---- cell text ----------------------------------------------------------------------------------

QString TBaseGrid::GetCellEx(int col, int row) {
    int bc = col, br = row;
    if (HasCellProperties(col, row)) {
        const ui::TPoint base = GetGridObject(col, row)->GetBaseCell(col, row);
        bc = base.X;
        br = base.Y;
    }
    QString result = Cells(bc, br);
    if (br < FNormalRowCount) {
        GetDisplText(bc, br, result);
        // The conversion to wide text and back is made only when a handler is there to see it.
        if (OnGetDisplWideText) {
            QString wide = DecodeWideCellText(result);
            GetDisplWideText(bc, br, wide);
            result = EncodeWideCellText(wide);
        }
    }
    return result;
}

// Text set on any cell of a merged block is stored in the block's base cell, and CellTextChanged
// is told of that cell. A cell without properties cannot belong to a block and is written
// directly, without that call.
void TBaseGrid::SetCellEx(int col, int row, const QString& value) {
    if (HasCellProperties(col, row)) {
        const ui::TPoint base = GetGridObject(col, row)->GetBaseCell(col, row);
        SetCells(base.X, base.Y, value);
        CellTextChanged(base.X, base.Y);
        // col is a real index while painting works in displayed columns, hence the mapping.
        // Without a parent there is nothing to repaint.
        if (HasParent()) RepaintCell(DisplColIndex(col), row);
    } else {
        SetCells(col, row, value);
    }
    // With FHideLastRow set, DoPaintCell leaves the last row blank, so whatever shows it instead
    // has to hear of the change.
    if (FHideLastRow && row == RowCount() - 1) LastRowChanged();
}

// ---- objects attached to cells ------------------------------------------------------------------

std::uintptr_t TBaseGrid::GetObjectEx(int col, int row) const {
    // Reads without creating properties; 0 can mean no properties or no object set.
    const TCellProperties* props = HasCellProperties(col, row) ? GetGridObject(col, row) : nullptr;
    return props ? props->CellObject() : 0;
}

// The text is made non-empty while the properties are made, and given back afterwards.
void TBaseGrid::SetObjectEx(int col, int row, std::uintptr_t value) {
    const bool wasEmpty = Cells(col, row).isEmpty();
    if (wasEmpty) SetCells(col, row, QStringLiteral(" "));
    // Even a value of 0 gives the cell properties if it had none.
    GetCellProperties(col, row)->SetCellObject(value);
    if (wasEmpty) SetCells(col, row, QString());
}

ui::TPersistent* TBaseGrid::GetGraphicObjectEx(int col, int row) const {
    const TCellProperties* props = HasCellProperties(col, row) ? GetGridObject(col, row) : nullptr;
    return props ? props->GraphicObject() : nullptr;
}

ui::TPersistent* TBaseGrid::PropsGraphicObject(const TCellProperties* props) {
    return props ? props->GraphicObject() : nullptr;
}

void TBaseGrid::SetGraphicObjectEx(int col, int row, ui::TPersistent* value) {
    // No properties may be created for a cell while the grid is being destroyed.
    if (IsDestroying()) return;
    const bool wasEmpty = GetCellEx(col, row).isEmpty();
    if (wasEmpty) SetCellEx(col, row, QStringLiteral(" "));
    TCellProperties* props = GetGridObject(col, row);
    if (!props) {
        // Made through the setters with a font and brush of its own, so the cell repaints.
        props = new TCellProperties(this, col, row);
        SetGridObject(col, row, props);
        ui::TFont font;
        ui::TBrush brush;
        bool ww = FWordWrap;
        ui::TColor colorTo = ui::clNone, mirror = ui::clNone, mirrorTo = ui::clNone;
        TAlignment ha = ui::taLeftJustify;
        TVAlignment va = vtaTop;
        TCellGradientDirection gd = GradientVertical;
        GetDefaultVisualProperties(col, row, font, brush, colorTo, mirror, mirrorTo, ha, va, ww, gd);
        props->SetCalcType(acNONE);
        props->SetAlignment(ha);
        props->SetVAlignment(va);
        props->SetWordWrap(ww);
        props->SetFontName(font.Name());
        props->SetFontSize(font.Size());
        props->SetFontStyle(font.Style());
        props->SetFontColor(font.Color());
        props->SetBrushColor(brush.Color());
        props->SetBrushColorTo(colorTo);
        props->SetGradientDirection(gd);
    }
    props->SetGraphicObject(value);
    if (wasEmpty) SetCellEx(col, row, QString());
}

// ---- freeing and resetting ----------------------------------------------------------------------

void TBaseGrid::FreeCellPropsRect(int col1, int row1, int col2, int row2) {
    // Spares grids without cell properties the walk over every cell. Both ends of the rectangle
    // are included, and an end below its start, such as -1 for a grid without rows, frees nothing.
    if (!FHasCellProps) return;
    for (int c = col1; c <= col2; ++c) {
        for (int r = row1; r <= row2; ++r) {
            TCellProperties* props = GetGridObject(c, r);
            if (!props) continue;
            FreeCellProperties(props);
            // Emptied at once, so no later lookup finds the freed object.
            SetGridObject(c, r, nullptr);
        }
    }
}

void TBaseGrid::FreeCellProps(int col, int row) {
    FreeCellProperties(GetGridObject(col, row));
    SetGridObject(col, row, nullptr);
}

void TBaseGrid::FreeAllCellProps() {
    // Goes only as far as the present counts; slots beyond lowered counts are left to the
    // destructor's wider sweep.
    FreeCellPropsRect(0, 0, ColCount() - 1, RowCount() - 1);
}

void TBaseGrid::ResetColCells(int col) {
    for (int r = 0; r < RowCount(); ++r) {
        // The slot is emptied first, so SetCellEx finds no properties and clears this cell's own
        // text, not that of a merged block's base cell.
        SetGridObject(col, r, nullptr);
        SetCellEx(col, r, QString());
    }
}

void TBaseGrid::ResetRowCells(int row) {
    for (int c = 0; c < ColCount(); ++c) {
        SetGridObject(c, row, nullptr);
        SetCellEx(c, row, QString());
    }
}

void TBaseGrid::ResetCell(int col, int row) {
    // The text goes first here, while the properties still lead SetCellEx to the base cell:
    // resetting a covered cell clears the text of its block.
    SetCellEx(col, row, QString());
    SetGridObject(col, row, nullptr);
}

// ---- neutral defaults of the operations the string grid overrides ------------------------------

bool TBaseGrid::IsFixed(int, int) {
    return false;
}
int TBaseGrid::RowIndent(int) {
    return 0;
}
bool TBaseGrid::HasNodes() {
    return false;
}
void TBaseGrid::LastRowChanged() {}

void TBaseGrid::DrawGridCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect, ui::TGridDrawState) {
    canvas.DrawText(GetCellEx(col, row), rect, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
}

void TBaseGrid::GetDisplText(int col, int row, QString& value) {
    // value arrives holding the stored text, so without a handler that text is displayed
    // unchanged.
    if (OnGetDisplText) OnGetDisplText(this, col, row, value);
}

void TBaseGrid::GetDisplWideText(int col, int row, QString& value) {
    if (OnGetDisplWideText) OnGetDisplWideText(this, col, row, value);
}

// Sets every output, so the values callers start with do not matter here. An override should do
// the same or build on this one.
void TBaseGrid::GetDefaultVisualProperties(int, int, ui::TFont& font, ui::TBrush& brush, ui::TColor& colorTo,
                                           ui::TColor& mirrorColor, ui::TColor& mirrorColorTo, TAlignment& ha,
                                           TVAlignment& va, bool& ww, TCellGradientDirection& gd) {
    font.Assign(Font());
    brush.SetColor(Color());
    colorTo = ui::clNone;
    mirrorColor = ui::clNone;
    mirrorColorTo = ui::clNone;
    ha = ui::taLeftJustify;
    va = vtaTop;
    ww = FWordWrap;
    gd = GradientVertical;
}

void TBaseGrid::CellTextChanged(int, int) {}
bool TBaseGrid::HasCellBorders() {
    return false;
}
bool TBaseGrid::IsVCLStyled() {
    return false;
}

// Changes nothing, so the font, alignment and gradient values DoPaintCell prepared before the call
// stand.
void TBaseGrid::GetVisualProperties(int, int, ui::TGridDrawState&, bool, bool, bool, ui::TBrush&, ui::TColor&,
                                    ui::TColor&, ui::TColor&, ui::TFont&, TAlignment&, TVAlignment&, bool&,
                                    TCellGradientDirection&) {}

// Real and displayed columns are the same here. Overrides must change this and DisplColIndex
// together, since DoPaintCell maps a column one way and compares it after mapping it back.
int TBaseGrid::RealColIndex(int col) const {
    return col;
}
int TBaseGrid::DisplColIndex(int col) const {
    return col;
}
// The column bound of HasCellProperties: an override that returns more than ColCount lets
// properties be found in columns beyond the displayed ones.
int TBaseGrid::TotalColCount() const {
    return ColCount();
}

}  // namespace grid
