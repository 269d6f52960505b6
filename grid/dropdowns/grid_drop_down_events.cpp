// The grid drop-down's OnGrid events: the inner grid's events published again by the drop-down,
// each through a forwarding operation a descendant may override.
#include "grid/dropdowns/grid_drop_down.h"

namespace grid::ZuzEzivezIrazOdevAvov {

using namespace ui;

namespace {

// Keeps the pop-up open while a handler shows another window.
class TBlockActivate {
public:
    // A null form is allowed and makes the guard do nothing, so a forwarder can create one without
    // first checking that a pop-up exists. The form is held as a bare pointer and must still exist
    // when the guard ends, which means that it has to outlive the handler running in between.
    explicit TBlockActivate(TDropDownForm* form) : FForm(form) {
        if (FForm) FForm->BlockActivate = true;
    }
    // Running this in the destructor lowers the flag on every way out of the forwarder, including
    // an exception thrown by the handler. The flag is a plain bool and not a count: when two
    // guards on one form overlap, the first to end lowers it for both.
    ~TBlockActivate() {
        if (FForm) FForm->BlockActivate = false;
    }
    // A copy would lower the flag in its own destructor while the original guard is still meant to
    // hold it, so copying is ruled out.
    TBlockActivate(const TBlockActivate&) = delete;
    TBlockActivate& operator=(const TBlockActivate&) = delete;

private:
    // Not owned; the guard only sets and clears its flag.
    TDropDownForm* FForm;
};

}  // namespace

// The grid's events are bound at each opening.
void TCustomZvGridDropDown::BindGridEvents() {
    // The grid must already exist, because the pointer is dereferenced without a test. Each
    // assignment below replaces the handler the grid had for that event, so binding again at the
    // next opening does not pile up handlers. The lambdas hold this drop-down by its bare pointer,
    // so it must live as long as the grid can still raise events.
    TZvColGrid& g = *FGrid;
    using namespace std::placeholders;
    // The lambdas call the Grid... operations rather than the published events directly. This
    // gives an override its turn, and the published event is looked up when the grid raises it, so
    // a handler assigned while the pop-up is open takes effect at once.
    g.OnButtonClick = [this](TComponent* s, int c, int r) { GridButtonClick(s, c, r); };
    g.OnColumnSize = [this](TComponent* s, int c, bool& a) { GridColumnSize(s, c, a); };
    g.OnEndColumnSize = [this](TComponent* s, int c) { GridEndColumnSize(s, c); };
    g.OnRowSize = [this](TComponent* s, int r, bool& a) { GridRowSize(s, r, a); };
    g.OnEndRowSize = [this](TComponent* s, int r) { GridEndRowSize(s, r); };
    g.OnRowMoved = [this](TControl* s, int f, int t) { GridRowMoved(s, f, t); };
    g.OnColumnMoved = [this](TControl* s, int f, int t) { GridColumnMoved(s, f, t); };
    // The two drawing events are cleared first and bound again only if the program has a handler.
    // Without the reset, a forwarder from an earlier opening would stay on the grid after the
    // program had removed its handler.
    g.OnCustomCellDraw = nullptr;
    g.OnCustomCellBkgDraw = nullptr;
    // The test is made at binding time, unlike the one inside the forwarders. A drawing handler
    // assigned after this point is not reached until the events are bound again, and an override
    // of GridCustomCellDraw is not called while the published event is empty.
    if (OnGridCustomCellDraw)
        g.OnCustomCellDraw = [this](TComponent* s, TCanvas& c, int col, int row, TGridDrawState st, TRect r,
                                    bool p) { GridCustomCellDraw(s, c, col, row, st, r, p); };
    if (OnGridCustomCellBkgDraw)
        g.OnCustomCellBkgDraw = [this](TComponent* s, TCanvas& c, int col, int row, TGridDrawState st,
                                       TRect r, bool p) { GridCustomCellBkgDraw(s, c, col, row, st, r, p); };
    g.OnCellBalloon = [this](TComponent* s, int c, int r, QString& title, QString& text, TBalloonIcon& icon) {
        GridCellBalloon(s, c, r, title, text, icon);
    };
    // Row comes before column here, while the balloon event above has column before row. The order
    // differs from event to event and both are plain ints, so a swapped pair compiles without
    // complaint; check each signature when adding or changing a forwarder.
    g.OnGetAlignment = [this](TComponent* s, int r, int c, TAlignment& h, TVAlignment& v) {
        GridGetAlignment(s, r, c, h, v);
    };
    g.OnGetCellColor = [this](TComponent* s, int r, int c, TGridDrawState st, TBrush& b, TFont& f) {
        GridGetCellColor(s, r, c, st, b, f);
    };
    g.OnGetCellGradient = [this](TComponent* s, int r, int c, TColor& c1, TColor& c2, TColor& m1, TColor& m2,
                                 TCellGradientDirection& gd) {
        GridGetCellGradient(s, r, c, c1, c2, m1, m2, gd);
    };
    g.OnGetFloatFormat = [this](TComponent* s, int c, int r, bool& isFloat, QString& f) {
        GridGetFloatFormat(s, c, r, isFloat, f);
    };
    g.OnGetEditorType = [this](TComponent* s, int c, int r, TEditorType& e) {
        GridGetEditorType(s, c, r, e);
    };
    // The grid's OnGetEditorPropInt is the source of the published OnGridGetEditorProp; the names
    // differ, the arguments do not.
    g.OnGetEditorPropInt = [this](TComponent* s, int c, int r, TComponent* l) {
        GridGetEditorProp(s, c, r, l);
    };
    g.OnCanEditCell = [this](TComponent* s, int r, int c, bool& can) { GridCanEditCell(s, r, c, can); };
    g.OnEllipsClick = [this](TComponent* s, int c, int r, QString& v) { GridEllipsClick(s, c, r, v); };
    g.OnGetDisplText = [this](TComponent* s, int c, int r, QString& v) { GridGetDisplText(s, c, r, v); };
    g.OnGetFormat = [this](TComponent* s, int c, TSortStyle& st, QString& p, QString& x) {
        GridGetFormat(s, c, st, p, x);
    };
    g.OnGridHint = [this](TComponent* s, int r, int c, QString& h) { GridHint(s, r, c, h); };
    g.OnOfficeHint = [this](TComponent* s, int c, int r, TZvHintInfo& h) { GridOfficeHint(s, c, r, h); };
    g.OnMouseMove = [this](TControl* s, TShiftState sh, int x, int y) { GridMouseMove(s, sh, x, y); };
    g.OnMouseDown = [this](TControl* s, TMouseButton b, TShiftState sh, int x, int y) {
        GridMouseDown(s, b, sh, x, y);
    };
    g.OnMouseUp = [this](TControl* s, TMouseButton b, TShiftState sh, int x, int y) {
        GridMouseUp(s, b, sh, x, y);
    };
    g.OnScrollHint = [this](TComponent* s, int i, QString& t) { GridScrollHint(s, i, t); };
    g.OnTopLeftChanged = [this](TControl* s) { GridTopLeftChanged(s); };
    g.OnAutoAddRow = [this](TComponent* s, int r) { GridAutoAddRow(s, r); };
    g.OnAutoInsertRow = [this](TComponent* s, int r) { GridAutoInsertRow(s, r); };
    g.OnAutoInsertCol = [this](TComponent* s, int c) { GridAutoInsertCol(s, c); };
    g.OnAutoDeleteRow = [this](TComponent* s, int r) { GridAutoDeleteRow(s, r); };
    g.OnCanAddRow = [this](TComponent* s, bool& can) { GridCanAddRow(s, can); };
    g.OnCanInsertRow = [this](TComponent* s, int r, bool& can) { GridCanInsertRow(s, r, can); };
    g.OnCanDeleteRow = [this](TComponent* s, int r, bool& can) { GridCanDeleteRow(s, r, can); };
    g.OnCheckBoxClick = [this](TComponent* s, int c, int r, bool st) { GridCheckBoxClick(s, c, r, st); };
    // The autoHandle reference goes through to the program's handler, so its answer is back in the
    // grid's own variable when the call returns.
    g.OnAnchorClick = [this](TComponent* s, int r, int c, const QString& a, bool& autoHandle) {
        GridAnchorClick(s, r, c, a, autoHandle);
    };
    g.OnAnchorEnter = [this](TComponent* s, int r, int c, const QString& a) { GridAnchorEnter(s, r, c, a); };
    g.OnAnchorExit = [this](TComponent* s, int r, int c, const QString& a) { GridAnchorExit(s, r, c, a); };
    g.OnAnchorHint = [this](TComponent* s, int r, int c, QString& a) { GridAnchorHint(s, r, c, a); };
    g.OnColumnSizing = [this](TComponent* s, int c, int size) { GridColumnSizing(s, c, size); };
    g.OnRowSizing = [this](TComponent* s, int r, int size) { GridRowSizing(s, r, size); };
    g.OnColumnMove = [this](TComponent* s, int c, bool& a) { GridColumnMove(s, c, a); };
    g.OnColumnMoving = [this](TComponent* s, int c, bool& a) { GridColumnMoving(s, c, a); };
    g.OnRowMove = [this](TComponent* s, int r, bool& a) { GridRowMove(s, r, a); };
    g.OnRowMoving = [this](TComponent* s, int r, bool& a) { GridRowMoving(s, r, a); };
    g.OnRightClickCell = [this](TComponent* s, int r, int c) { GridRightClickCell(s, r, c); };
    g.OnSearchEditChange = [this](TComponent* s, const QString& v, bool& d) {
        GridSearchEditChange(s, v, d);
    };
}

// The anchor text is read-only here, whereas GridAnchorHint passes it as a reference the handler
// can rewrite.
void TCustomZvGridDropDown::GridAnchorClick(TComponent* sender, int row, int col, const QString& anchor,
                                            bool& autoHandle) {
    // The guard has to be declared before the handler is called, so that the flag is up for the
    // whole call. An override that shows a window outside this call needs a guard of its own.
    TBlockActivate block(FDropDownForm);
    if (OnGridAnchorClick) OnGridAnchorClick(sender, row, col, anchor, autoHandle);
}

void TCustomZvGridDropDown::GridAnchorEnter(TComponent* sender, int row, int col, const QString& anchor) {
    if (OnGridAnchorEnter) OnGridAnchorEnter(sender, row, col, anchor);
}

void TCustomZvGridDropDown::GridAnchorExit(TComponent* sender, int row, int col, const QString& anchor) {
    if (OnGridAnchorExit) OnGridAnchorExit(sender, row, col, anchor);
}

// Without a handler the hint stays the text the grid passed in.
void TCustomZvGridDropDown::GridAnchorHint(TComponent* sender, int row, int col, QString& anchor) {
    if (OnGridAnchorHint) OnGridAnchorHint(sender, row, col, anchor);
}

// A click on a cell button is a likely place for a program to open a dialog, hence the same guard
// as for anchors and the ellipsis button.
void TCustomZvGridDropDown::GridButtonClick(TComponent* sender, int col, int row) {
    TBlockActivate block(FDropDownForm);
    if (OnGridButtonClick) OnGridButtonClick(sender, col, row);
}

void TCustomZvGridDropDown::GridCanSort(TComponent* sender, int col, bool& doSort) {
    if (OnGridCanSort) OnGridCanSort(sender, col, doSort);
}

void TCustomZvGridDropDown::GridClickSort(TComponent* sender, int col) {
    if (OnGridClickSort) OnGridClickSort(sender, col);
}

// With no handler res is not written, so the caller must give it a meaningful value beforehand.
void TCustomZvGridDropDown::GridCustomCompare(TComponent* sender, const QString& str1, const QString& str2,
                                              int& res) {
    if (OnGridCustomCompare) OnGridCustomCompare(sender, str1, str2, res);
}

// Compares by row numbers instead of texts, so the handler has to fetch the two cell values
// itself. Here too res keeps its incoming value without a handler.
void TCustomZvGridDropDown::GridRawCompare(TComponent* sender, int col, int row1, int row2, int& res) {
    if (OnGridRawCompare) OnGridRawCompare(sender, col, row1, row2, res);
}

// The allow flag keeps the value the grid gave it unless the handler changes it; the forwarders
// for moving rows and columns work the same way.
void TCustomZvGridDropDown::GridColumnSize(TComponent* sender, int col, bool& allow) {
    if (OnGridColumnSize) OnGridColumnSize(sender, col, allow);
}

void TCustomZvGridDropDown::GridColumnSizing(TComponent* sender, int col, int columnSize) {
    if (OnGridColumnSizing) OnGridColumnSizing(sender, col, columnSize);
}

void TCustomZvGridDropDown::GridEndColumnSize(TComponent* sender, int col) {
    if (OnGridEndColumnSize) OnGridEndColumnSize(sender, col);
}

void TCustomZvGridDropDown::GridRowSize(TComponent* sender, int row, bool& allow) {
    if (OnGridRowSize) OnGridRowSize(sender, row, allow);
}

void TCustomZvGridDropDown::GridRowSizing(TComponent* sender, int row, int rowSize) {
    if (OnGridRowSizing) OnGridRowSizing(sender, row, rowSize);
}

void TCustomZvGridDropDown::GridEndRowSize(TComponent* sender, int row) {
    if (OnGridEndRowSize) OnGridEndRowSize(sender, row);
}

void TCustomZvGridDropDown::GridRowMove(TComponent* sender, int row, bool& allow) {
    if (OnGridRowMove) OnGridRowMove(sender, row, allow);
}

void TCustomZvGridDropDown::GridRowMoving(TComponent* sender, int row, bool& allow) {
    if (OnGridRowMoving) OnGridRowMoving(sender, row, allow);
}

// Unlike the move and moving events there is no allow flag here, so a handler cannot refuse the
// move through this event.
void TCustomZvGridDropDown::GridRowMoved(TControl* sender, int fromIndex, int toIndex) {
    if (OnGridRowMoved) OnGridRowMoved(sender, fromIndex, toIndex);
}

void TCustomZvGridDropDown::GridColumnMove(TComponent* sender, int col, bool& allow) {
    if (OnGridColumnMove) OnGridColumnMove(sender, col, allow);
}

void TCustomZvGridDropDown::GridColumnMoving(TComponent* sender, int col, bool& allow) {
    if (OnGridColumnMoving) OnGridColumnMoving(sender, col, allow);
}

void TCustomZvGridDropDown::GridColumnMoved(TControl* sender, int fromIndex, int toIndex) {
    if (OnGridColumnMoved) OnGridColumnMoved(sender, fromIndex, toIndex);
}

// The canvas is passed by reference, so the handler draws straight onto the surface the grid is
// using. The rectangle and state are copies, and changing them has no effect on the grid.
void TCustomZvGridDropDown::GridCustomCellDraw(TComponent* sender, TCanvas& canvas, int col, int row,
                                               TGridDrawState state, TRect rect, bool printing) {
    if (OnGridCustomCellDraw) OnGridCustomCellDraw(sender, canvas, col, row, state, rect, printing);
}

void TCustomZvGridDropDown::GridCustomCellBkgDraw(TComponent* sender, TCanvas& canvas, int col, int row,
                                                  TGridDrawState state, TRect rect, bool printing) {
    if (OnGridCustomCellBkgDraw) OnGridCustomCellBkgDraw(sender, canvas, col, row, state, rect, printing);
}

void TCustomZvGridDropDown::GridCellBalloon(TComponent* sender, int col, int row, QString& title,
                                            QString& text, TBalloonIcon& icon) {
    if (OnGridCellBalloon) OnGridCellBalloon(sender, col, row, title, text, icon);
}

// The alignment is settled in two steps: the column's setting first, then the program's handler,
// which sees that setting and has the last word.
void TCustomZvGridDropDown::GridGetAlignment(TComponent* sender, int row, int col, TAlignment& hAlign,
                                             TVAlignment& vAlign) {
    // The range test lets the grid have more columns than FColumns describes. With three entries,
    // columns 0 to 2 take their own alignment, while column 3 keeps what the grid passed in. Only
    // the horizontal value comes from the column; the vertical one is left to the grid and the
    // handler.
    if (col >= 0 && col < FColumns.Count()) hAlign = FColumns.Items(col).Alignment;
    if (OnGridGetAlignment) OnGridGetAlignment(sender, row, col, hAlign, vAlign);
}

void TCustomZvGridDropDown::GridGetCellColor(TComponent* sender, int row, int col, TGridDrawState state,
                                             TBrush& brush, TFont& font) {
    // Color and font of the column overwrite what the grid had prepared, whatever the cell's state
    // and row, since neither is looked at here. A handler that wants selected or fixed cells to
    // differ must use the state it is given.
    if (col >= 0 && col < FColumns.Count()) {
        brush.SetColor(FColumns.Items(col).Color);
        font.Assign(FColumns.Items(col).Font);
    }
    // Called after the column's values are in place, so a handler can change just one property,
    // such as the font of a single cell, and keep the rest.
    if (OnGridGetCellColor) OnGridGetCellColor(sender, row, col, state, brush, font);
}

// There is no column default for gradients: without a handler the four colors and the direction
// stay as the grid set them.
void TCustomZvGridDropDown::GridGetCellGradient(TComponent* sender, int row, int col, TColor& color,
                                                TColor& colorTo, TColor& mirrorColor, TColor& mirrorColorTo,
                                                TCellGradientDirection& gd) {
    if (OnGridGetCellGradient)
        OnGridGetCellGradient(sender, row, col, color, colorTo, mirrorColor, mirrorColorTo, gd);
}

void TCustomZvGridDropDown::GridGetFloatFormat(TComponent* sender, int col, int row, bool& isFloat,
                                               QString& floatFormat) {
    // The format the grid passed in is dropped before the handler runs, so without a handler it is
    // always empty on return. The isFloat flag, in contrast, is left as it came.
    floatFormat.clear();
    if (OnGridGetFloatFormat) OnGridGetFloatFormat(sender, col, row, isFloat, floatFormat);
}

void TCustomZvGridDropDown::GridGetEditorType(TComponent* sender, int col, int row, TEditorType& editor) {
    if (OnGridGetEditorType) OnGridGetEditorType(sender, col, row, editor);
}

// The edit link is a bare pointer passed straight on, with no null test here.
void TCustomZvGridDropDown::GridGetEditorProp(TComponent* sender, int col, int row, TComponent* editLink) {
    if (OnGridGetEditorProp) OnGridGetEditorProp(sender, col, row, editLink);
}

void TCustomZvGridDropDown::GridCanEditCell(TComponent* sender, int row, int col, bool& canEdit) {
    if (OnGridCanEditCell) OnGridCanEditCell(sender, row, col, canEdit);
}

// The value is a reference, so a text chosen in a dialog of the handler goes back to the grid. The
// guard keeps the pop-up open meanwhile.
void TCustomZvGridDropDown::GridEllipsClick(TComponent* sender, int col, int row, QString& value) {
    TBlockActivate block(FDropDownForm);
    if (OnGridEllipsClick) OnGridEllipsClick(sender, col, row, value);
}

// The handler receives the text about to be shown and edits it in place; nothing is written to the
// cell here.
void TCustomZvGridDropDown::GridGetDisplText(TComponent* sender, int col, int row, QString& value) {
    if (OnGridGetDiplText) OnGridGetDiplText(sender, col, row, value);
}

void TCustomZvGridDropDown::GridGetFormat(TComponent* sender, int col, TSortStyle& style, QString& prefix,
                                          QString& suffix) {
    if (OnGridGetFormat) OnGridGetFormat(sender, col, style, prefix, suffix);
}

void TCustomZvGridDropDown::GridHint(TComponent* sender, int row, int col, QString& hint) {
    if (OnGridHint) OnGridHint(sender, row, col, hint);
}

void TCustomZvGridDropDown::GridOfficeHint(TComponent* sender, int col, int row, TZvHintInfo& officeHint) {
    if (OnGridOfficeHint) OnGridOfficeHint(sender, col, row, officeHint);
}

// Does a one-time job before forwarding the move. While FGrid is null the flag stays down, so the
// job is tried again at the next move.
void TCustomZvGridDropDown::GridMouseMove(TControl* sender, TShiftState shift, int x, int y) {
    // Once per opening the balloons are made again, so their window belongs to the shown pop-up.
    if (!FBalloonInit && FGrid) {
        // Set before the balloons are switched, so a mouse move raised during the switching does
        // not start it again. It is also set when balloons are disabled, and enabling them later
        // in the same opening does not bring this step back.
        FBalloonInit = true;
        if (FGrid->Balloon().Enable()) {
            // Setting Enable to true alone would not change a property that is already true; going
            // through false makes it a real change.
            FGrid->Balloon().SetEnable(false);
            FGrid->Balloon().SetEnable(true);
        }
    }
    if (OnGridMouseMove) OnGridMouseMove(sender, shift, x, y);
}

void TCustomZvGridDropDown::GridMouseDown(TControl* sender, TMouseButton button, TShiftState shift, int x,
                                          int y) {
    if (OnGridMouseDown) OnGridMouseDown(sender, button, shift, x, y);
}

void TCustomZvGridDropDown::GridMouseUp(TControl* sender, TMouseButton button, TShiftState shift, int x,
                                        int y) {
    if (OnGridMouseUp) OnGridMouseUp(sender, button, shift, x, y);
}

// Not reached through BindGridEvents: DropDownControlKeyDown calls it with the drop-down itself as
// sender, after any handling by the base class. The key is a reference, so the handler may still
// change it.
void TCustomZvGridDropDown::GridKeyDownEvent(TControl* sender, std::uint16_t& key, TShiftState shift) {
    if (OnGridKeyDown) OnGridKeyDown(sender, key, shift);
}

void TCustomZvGridDropDown::GridKeyUpEvent(TControl* sender, std::uint16_t& key, TShiftState shift) {
    if (OnGridKeyUp) OnGridKeyUp(sender, key, shift);
}

// For a character the lookup has already used up, DropDownControlKeyPress sets the key to zero
// first, so the handler must expect 0 here.
void TCustomZvGridDropDown::GridKeyPressEvent(TControl* sender, char16_t& key) {
    if (OnGridKeyPress) OnGridKeyPress(sender, key);
}

void TCustomZvGridDropDown::GridRightClickCell(TComponent* sender, int row, int col) {
    if (OnGridRightClickCell) OnGridRightClickCell(sender, row, col);
}

void TCustomZvGridDropDown::GridScrollHint(TComponent* sender, int index, QString& text) {
    if (OnGridScrollHint) OnGridScrollHint(sender, index, text);
}

// The grid's sender is ignored and the drop-down is passed instead. A handler must therefore not
// cast this sender to the grid, as it could with the events that pass the sender on.
void TCustomZvGridDropDown::GridTopLeftChanged(TControl*) {
    if (OnGridTopLeftChanged) OnGridTopLeftChanged(this);
}

void TCustomZvGridDropDown::GridSearchEditChange(TComponent* sender, const QString& value,
                                                 bool& defaultSearch) {
    if (OnGridSearchEditChange) OnGridSearchEditChange(sender, value, defaultSearch);
}

void TCustomZvGridDropDown::GridSpinClick(TComponent* sender, int col, int row, int value, bool up) {
    if (OnGridSpinClick) OnGridSpinClick(sender, col, row, value, up);
}

void TCustomZvGridDropDown::GridAutoAddRow(TComponent* sender, int row) {
    if (OnGridAutoAddRow) OnGridAutoAddRow(sender, row);
}

// The published event has a shorter name, OnGridInsertRow; the same goes for inserted columns and
// deleted rows.
void TCustomZvGridDropDown::GridAutoInsertRow(TComponent* sender, int row) {
    if (OnGridInsertRow) OnGridInsertRow(sender, row);
}

void TCustomZvGridDropDown::GridAutoInsertCol(TComponent* sender, int col) {
    if (OnGridInsertCol) OnGridInsertCol(sender, col);
}

void TCustomZvGridDropDown::GridAutoDeleteRow(TComponent* sender, int row) {
    if (OnGridDeleteRow) OnGridDeleteRow(sender, row);
}

// The answer starts as whatever the grid put in canAdd, so a missing handler neither allows nor
// forbids anything by itself.
void TCustomZvGridDropDown::GridCanAddRow(TComponent* sender, bool& canAdd) {
    if (OnGridCanAddRow) OnGridCanAddRow(sender, canAdd);
}

void TCustomZvGridDropDown::GridCanInsertRow(TComponent* sender, int row, bool& canInsert) {
    if (OnGridCanInsertRow) OnGridCanInsertRow(sender, row, canInsert);
}

void TCustomZvGridDropDown::GridCanDeleteRow(TComponent* sender, int row, bool& canDelete) {
    if (OnGridCanDeleteRow) OnGridCanDeleteRow(sender, row, canDelete);
}

// Runs without the TBlockActivate guard, so a handler that opens a window from here does not have
// the pop-up held open for it.
void TCustomZvGridDropDown::GridCheckBoxClick(TComponent* sender, int col, int row, bool state) {
    if (OnGridCheckBoxClick) OnGridCheckBoxClick(sender, col, row, state);
}

}  // namespace grid::ZuzEzivezIrazOdevAvov
