// The per-cell questions the painter, editing and sorting ask: each hook computes the grid's own
// answer and then fires its event, so an application (or a descendant overriding the hook) can
// change the answer cell by cell. Event parameter orders are part of the interface.
#include <QRegularExpression>
#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/support/wide_text.h"
#include "platform/ui/application.h"

namespace grid {

// Takes a displayed column and row. Footer rows and right-hand fixed columns are settled first, on
// the cell as asked. For the rest the base cell of a merged range decides, so every part of a
// merged cell gets the same answer.
bool ZOzeVuzuroVize::IsFixed(int col, int row) {
    if (row >= RowCount() - FFixedFooters) return true;
    if (col >= ColCount() - FFixedRightCols) return true;
    int bc = col, br = row;
    // ResolveBaseCell works on real column numbers and IsFixedCell on displayed ones, hence the
    // conversion on the way in and back again.
    ResolveBaseCell(RealColIndex(col), row, bc, br);
    bool fixed = false;
    IsFixedCell(DisplColIndex(bc), br, fixed);
    return fixed;
}

// A cell the caller already marked as fixed returns at once, and the event is asked only about
// cells the grid itself finds not fixed. A handler can therefore make a cell fixed but cannot free
// a fixed one.
void ZOzeVuzuroVize::IsFixedCell(int col, int row, bool& isFixed) {
    if (isFixed) return;
    // With FFixedRowAlways a grid may consist of its fixed rows alone. When RowCount equals
    // FFixedRowsMin there is no data row left, so the whole grid counts as fixed, and the same
    // goes for columns.
    isFixed = (FFixedRowAlways && RowCount() == FFixedRowsMin) ||
              (FFixedColAlways && ColCount() == FFixedColsMin) || col < FixedCols() || row < FixedRows();
    if (!isFixed && OnIsFixedCell) OnIsFixedCell(this, row, col, isFixed);
}

// AutoHideSelection ties the selection to the focus, while FPaintSelection off hides it whatever
// the focus is.
bool ZOzeVuzuroVize::IsSelectionVisible() {
    if (!FPaintSelection) return false;
    if (AutoHideSelection) return Focused();
    return true;
}

// Compares indexes with the fixed counts and nothing more: hfAll answers true for a data cell too,
// so the caller has to ask about fixed cells only.
bool ZOzeVuzuroVize::IsHoverFixedCell(int col, int row) {
    switch (HoverFixedCells) {
        case hfAll: return true;
        case hfFixedRows: return row < FixedRows();
        case hfFixedColumns: return col < FixedCols();
        case hfNone:
        default: return false;
    }
}

void ZOzeVuzuroVize::CanShowFixedDropDown(int col, bool& allow) {
    allow = true;
    if (OnCanShowFixedDropDown) OnCanShowFixedDropDown(this, col, allow);
}

// Starts from false, so without a handler no cell is a password cell.
bool ZOzeVuzuroVize::CellIsPassword(int col, int row) {
    bool password = false;
    IsPasswordCell(col, row, password);
    return password;
}

void ZOzeVuzuroVize::IsPasswordCell(int col, int row, bool& isPassword) {
    if (OnIsPasswordCell) OnIsPasswordCell(this, row, col, isPassword);
}

// Later steps win over earlier ones: first the active-cell look of the headers, then the cell's
// own properties, then the event, which sees the result of both. The column is a real one and is
// converted where the fixed columns are compared.
void ZOzeVuzuroVize::GetCellColor(int col, int row, ui::TGridDrawState state, ui::TBrush& brush,
                                  ui::TFont& font) {
    if (ActiveCellShow) {
        const int dcol = DisplColIndex(col);
        // Marks the headers that point at the current cell: the innermost fixed column in the
        // current row and the innermost fixed row in the current column. With one fixed row, one
        // fixed column and the current cell at column 3, row 5, these are the headers at column 0,
        // row 5 and at column 3, row 0.
        if ((dcol == FixedCols() - 1 && FixedCols() > 0 && row == Row()) ||
            (row == FixedRows() - 1 && FixedRows() > 0 && dcol == Col())) {
            font.Assign(*FActiveCellFont);
            brush.SetColor(ActiveCellColor);
        }
    }
    if (HasCellProperties(col, row)) {
        const TCellProperties& p = *GetGridObject(col, row);
        // Graphics that paint their own background (progress bars, buttons, pictures...) keep it.
        const TCellType kind = GetCellType(col, row);
        const bool takesBrush = kind == ctIcon || kind == ctNone || kind == ctImageList ||
                                kind == ctCheckBox || kind == ctEmpty || kind == ctImages ||
                                kind == ctComment || kind == ctRadioButton;
        // Each property has an unset value (clNone, 0 or an empty name) that leaves the caller's
        // brush or font as it was, so a cell can override just one attribute.
        if (takesBrush && p.BrushColor() != ui::clNone) brush.SetColor(p.BrushColor());
        if (p.FontColor() != ui::clNone) font.SetColor(p.FontColor());
        if (p.FontStyle() != 0) font.SetStyle(p.FontStyle());
        if (p.FontSize() != 0) font.SetSize(p.FontSize());
        if (!p.FontName().isEmpty()) font.SetName(p.FontName());
    }
    if (OnGetCellColor) OnGetCellColor(this, row, col, state, brush, font);
}

void ZOzeVuzuroVize::GetCellPrintColor(int col, int row, ui::TGridDrawState state, ui::TBrush& brush,
                                       ui::TFont& font) {
    if (OnGetCellPrintColor) OnGetCellPrintColor(this, row, col, state, brush, font);
}

void ZOzeVuzuroVize::GetCellBorder(int col, int row, ui::TPen& pen, TCellBorders& borders) {
    const TGrouping& g = *FGrouping;
    // Column 0 carries the tree and gets no line. IsNode and IsSummary both test the cell type of
    // column 0, so a row is one or the other and the two blocks never compete for the pen.
    if (g.HeaderUnderline && col > 0 && IsNode(row)) {
        borders = cbBottom;
        pen.SetColor(g.HeaderLineColor);
        pen.SetWidth(g.HeaderLineWidth);
    }
    if (g.SummaryLine && col > 0 && IsSummary(row)) {
        borders = cbTop;
        pen.SetColor(g.SummaryLineColor);
        pen.SetWidth(g.SummaryLineWidth);
    }
    if (OnGetCellBorder) OnGetCellBorder(this, row, col, pen, borders);
}

// Values the grid does not change stay as the caller passed them, so the caller must fill in both
// alignments beforehand.
void ZOzeVuzuroVize::GetCellAlignment(int col, int row, TAlignment& hAlign, TVAlignment& vAlign) {
    if (col == 0 && MouseActions().HotmailRowSelect()) hAlign = ui::taCenter;
    if (OnGetAlignment) OnGetAlignment(this, row, col, hAlign, vAlign);
}

void ZOzeVuzuroVize::GetCellWordWrap(int col, int row, bool& wordWrap) {
    if (OnGetWordWrap) OnGetWordWrap(this, col, row, wordWrap);
}

// This event takes the column before the row, unlike OnGetCellColor or OnCanEditCell. A handler
// written for the other order would compile and answer for the wrong cell.
void ZOzeVuzuroVize::GetEditorType(int col, int row, TEditorType& editor) {
    if (OnGetEditorType) OnGetEditorType(this, col, row, editor);
}

// Fires the same event as GetEditorType. It is a hook of its own, so a descendant can override
// either one; HasSpinEdit asks this one, HasComboBox and HasEditBtn the other.
void ZOzeVuzuroVize::GetCellEditorType(int col, int row, TEditorType& editor) {
    if (OnGetEditorType) OnGetEditorType(this, col, row, editor);
}

void ZOzeVuzuroVize::QueryCanEditCell(int col, int row, bool& canEdit) {
    if (OnCanEditCell) OnCanEditCell(this, row, col, canEdit);
}

void ZOzeVuzuroVize::CanEditCell(int col, int row, bool& canEdit) {
    int bc = col, br = row;
    // Editing rights belong to the base cell of a merged range, so the checks below and the event
    // work on its coordinates and not on those passed in.
    ResolveBaseCell(col, row, bc, br);
    if (HasCellProperties(bc, br) && canEdit) {
        // Looked up only while canEdit is still true, so a refusal by the caller is not undone by
        // a cell that is not read-only.
        canEdit = !GetGridObject(bc, br)->ReadOnly();
        if (!(Options() & ui::goEditing) && !MouseActions().RangeSelectAndEdit) canEdit = false;
    }
    if (bc < ColCount() + FNumHidden)
        QueryCanEditCell(bc, br, canEdit);
    else if (!HasCellProperties(bc, br))
        canEdit = true;
}

namespace {
bool KindIn(TEditorType kind, std::initializer_list<TEditorType> kinds) {
    for (TEditorType k : kinds)
        if (k == kind) return true;
    return false;
}
}  // namespace

bool ZOzeVuzuroVize::HasComboBox(int col, int row, TEditorType editor) {
    // A handler replaces the grid's answer altogether: it starts from false, and neither the
    // editor kind nor DropDownAlwaysVisible is looked at.
    if (OnHasComboBox) {
        bool has = false;
        OnHasComboBox(this, col, row, has);
        return has;
    }
    if (!ControlLook().DropDownAlwaysVisible()) return false;
    TEditorType kind = editor;
    // edNone stands for "not known yet". The kind is then worked out as DefaultEditor, which the
    // event may change for this cell.
    if (kind == edNone) {
        kind = DefaultEditor;
        GetEditorType(col, row, kind);
    }
    return KindIn(kind, {edComboEdit, edComboList});
}

bool ZOzeVuzuroVize::HasEditBtn(int col, int row, TEditorType editor) {
    if (OnHasEditBtn) {
        bool has = false;
        OnHasEditBtn(this, col, row, has);
        return has;
    }
    // Shares DropDownAlwaysVisible with HasComboBox; the two differ just in the editor kinds they
    // accept.
    if (!ControlLook().DropDownAlwaysVisible()) return false;
    TEditorType kind = editor;
    if (kind == edNone) {
        kind = DefaultEditor;
        GetEditorType(col, row, kind);
    }
    return kind == edEditBtn;
}

bool ZOzeVuzuroVize::HasSpinEdit(int col, int row, TEditorType editor) {
    // Fixed cells are refused before the event, so a handler cannot give them a spin button.
    // HasComboBox and HasEditBtn have no such test.
    if (col < FixedCols() || row < FixedRows()) return false;
    if (OnHasSpinEdit) {
        bool has = false;
        OnHasSpinEdit(this, col, row, has);
        return has;
    }
    if (!ControlLook().SpinButtonsAlwaysVisible()) return false;
    TEditorType kind = editor;
    if (kind == edNone) {
        kind = DefaultEditor;
        GetCellEditorType(col, row, kind);
    }
    return KindIn(kind, {edSpinEdit, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit});
}

// The order lets later events build on earlier ones: the plain hint sets the notes, a non-empty
// wide hint then replaces the plain text in encoded form, and OnOfficeHint comes last and may
// still change the notes.
void ZOzeVuzuroVize::GetCellHint(int col, int row, QString& hint, QString& wideHint) {
    if (OnGridHint) {
        OnGridHint(this, row, col, hint);
        // The notes take the hint as lines: any line break ends a line, a final one adds none.
        QStringList lines = hint.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // For "a\r\nb\n" the split gives "a", "b" and an empty string, and dropping the last
        // leaves two notes. The two-character break stands first in the pattern, or it would count
        // as two breaks. An empty hint splits into one empty string and so ends with no notes.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        OfficeHint().Notes = lines;
    }
    if (OnGridWideHint) {
        OnGridWideHint(this, row, col, wideHint);
        if (!wideHint.isEmpty()) hint = EncodeWideCellText(wideHint);
    }
    if (OnOfficeHint) OnOfficeHint(this, col, row, OfficeHint());
}

// Without a handler the screen cursor is left alone. A handler starts from the current screen
// cursor, and its choice is applied only if it differs from the grid's own Cursor.
void ZOzeVuzuroVize::GetCellCursor(int col, int row, int x, int y) {
    if (!OnGetCellCursor) return;
    ui::TCursor cursor = ui::ScreenCursor();
    OnGetCellCursor(this, col, row, x, y, cursor);
    if (cursor != Cursor()) ui::SetScreenCursor(cursor);
}

// Returns a reference, not a copy. Cells without properties yield the grid's own font, so writing
// to the result would change the whole grid. For the others one shared font is refilled on each
// call, so use a result before asking for the next cell.
ui::TFont& ZOzeVuzuroVize::GetCellFont(int col, int row) {
    if (!HasCellProperties(col, row)) return Font();
    const TCellProperties& p = *GetGridObject(col, row);
    cf->SetName(p.FontName());
    cf->SetSize(p.FontSize());
    cf->SetStyle(p.FontStyle());
    cf->SetColor(p.FontColor());
    return *cf;
}

void ZOzeVuzuroVize::PrepareFixedEdit(int col, int row, TGridFixedCellEditor& editor, QStringList& values) {
    if (OnFixedEdit) OnFixedEdit(this, col, row, editor, values);
}

void ZOzeVuzuroVize::SelectionChanged(int left, int top, int right, int bottom) {
    // These looks draw the selection with a gradient over the whole rectangle.
    if (FLook == glVista || FLook == glWin7 || FLook == glOffice2007) {
        const ui::TGridRect sel = GetSelection();
        RepaintRect(ui::TRect{sel.Left, sel.Top, sel.Right, sel.Bottom});
    }
    // Set before the event, so it is already true when the handler runs. The handler gets the
    // rectangle passed in, while the repaint above uses the current selection.
    FSelectionChanged = true;
    if (OnSelectionChanged) OnSelectionChanged(this, left, top, right, bottom);
}

// Takes a displayed row. The tree routines expect real rows and convert back themselves, whereas
// InsertRows takes the displayed one directly.
void ZOzeVuzuroVize::AutoInsertRow(int row) {
    // In a tree, a row under a node gets a sibling inside the node.
    if (!HasNodes())
        InsertRows(row, 1, true);
    else if (GetParentRow(row) < 0)
        InsertNormalRow(DisplToRealRow(row));
    else
        InsertChildRow(DisplToRealRow(row), 0);
}

void ZOzeVuzuroVize::AutoDeleteRow(int row) {
    // The last data row is kept (emptied) so the grid never loses its only editable row, unless
    // FixedRowAlways lets every row go. In a tree, a row under a node leaves the node's span.
    if (HasNodes()) {
        // A node row without an outer node gets itself back from GetParentRow, so it goes through
        // RemoveChildRow as well. Without a tree, five rows with one fixed row and one footer hold
        // three data rows and the row is deleted; with three rows one data row is left and it is
        // only cleared.
        if (GetParentRow(row) < 0)
            RemoveNormalRow(DisplToRealRow(row));
        else
            RemoveChildRow(DisplToRealRow(row));
    } else if (RowCount() - FixedRows() - FFixedFooters != 1 || FFixedRowAlways)
        DeleteRowRange(row, 1);
    else
        ClearRows(row, 1);
    // Fires after the change, so the index tells where the row was; its content can no longer be
    // read there.
    if (OnAutoDeleteRow) OnAutoDeleteRow(this, row);
}

void ZOzeVuzuroVize::FilterDone() {
    if (OnFilterDone) OnFilterDone(this);
}

void ZOzeVuzuroVize::FilterShow(int col, bool& allow) {
    if (OnFilterShow) OnFilterShow(this, col, allow);
}

void ZOzeVuzuroVize::FilterClose(int col) {
    if (OnFilterClose) OnFilterClose(this, col);
}

// The text starts as the grid-wide CheckTrue, and the event may replace it for one cell. SaveCell
// writes this text for a checked box.
QString ZOzeVuzuroVize::GetCheckTrue(int col, int row) {
    QString text = CheckTrue;
    if (OnGetCheckTrue) OnGetCheckTrue(this, col, row, text);
    return text;
}

QString ZOzeVuzuroVize::GetCheckFalse(int col, int row) {
    QString text = CheckFalse;
    if (OnGetCheckFalse) OnGetCheckFalse(this, col, row, text);
    return text;
}

void ZOzeVuzuroVize::GetCellPrintBorder(int col, int row, ui::TPen& pen, TCellBorders& borders) {
    if (OnGetCellPrintBorder) OnGetCellPrintBorder(this, row, col, pen, borders);
}

// The editor starts as edNormal, so the answer is true only if a handler explicitly picks edNone.
// DefaultEditor plays no part.
bool ZOzeVuzuroVize::HasNoEditor(int col, int row) {
    if (!OnGetEditorType) return false;
    TEditorType editor = edNormal;
    OnGetEditorType(this, col, row, editor);
    return editor == edNone;
}

// Does nothing and has no event; a descendant overrides it to follow the caret.
void ZOzeVuzuroVize::EditCaretMoved(const QString&, ui::TPoint, int) {}

void ZOzeVuzuroVize::CanSort(int col, bool& doSort) {
    if (OnCanSort) OnCanSort(this, col, doSort);
}

void ZOzeVuzuroVize::SearchFooterAction(const QString& value, int col, int row, TSearchAction action) {
    if (OnSearchFooterAction) OnSearchFooterAction(this, value, col, row, action);
}

void ZOzeVuzuroVize::ButtonClick(int col, int row) {
    if (OnButtonClick) OnButtonClick(this, col, row);
}

void ZOzeVuzuroVize::ExpandClick(int col, int row, bool expanded) {
    if (OnExpandClick) OnExpandClick(this, col, row, expanded);
    // Runs after the event, so a height the handler gives this row is replaced by the one from
    // GetExpandHeight.
    SetRowHeights(row, GetExpandHeight(col, row, expanded));
}

// Takes the row first, unlike the hooks above, and hands the event the same order.
void ZOzeVuzuroVize::ComboCloseUp(int row, int col) {
    if (OnComboCloseUp) OnComboCloseUp(this, row, col);
}

void ZOzeVuzuroVize::ComboDropDown(int row, int col) {
    if (OnComboDropDown) OnComboDropDown(this, row, col);
}

void ZOzeVuzuroVize::GetCellFormat(int col, TSortStyle& style, QString& prefix, QString& suffix) {
    if (OnGetFormat) OnGetFormat(this, col, style, prefix, suffix);
}

void ZOzeVuzuroVize::IntelliZoomDone() {
    if (OnIntelliZoom) OnIntelliZoom(this);
}

void ZOzeVuzuroVize::ExportNotification(TGridExportState, int) {}

void ZOzeVuzuroVize::ImportNotification(TGridImportState, int) {}

void ZOzeVuzuroVize::GridButtonClick(ui::TControl*) {
    // The clicked control is not used to find the cell: the event gets the current column and the
    // current row as a real row number.
    if (OnButtonClick) OnButtonClick(this, Col(), GetRealRow());
}

}  // namespace grid

#include "grid/core/html_hint.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_text.h"
#include "platform/rtl/streams.h"

namespace grid {

namespace {

// A filter entry for a cell text: the trimmed text; an empty text the condition for empty cells;
// a text with a blank the text and its quoted condition, inner quotes doubled.
QString FilterEntry(const QString& cellText) {
    // Trimmed first, so blanks at the ends neither count as a blank inside nor make two entries
    // out of one text.
    const QString t = cellText.trimmed();
    if (t.isEmpty()) return QStringLiteral("=\"\"");
    // The text New York becomes New York="New York", so the entry shows the text and carries its
    // condition. A single word needs no condition and stays as it is.
    if (t.contains(u' '))
        return t + QStringLiteral("=\"") + QString(t).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return t;
}

}  // namespace

// Rebuilds FFilterList and tells whether it has entries. With stopAtFirst one value is enough,
// which suits a caller that only wants to know whether there is something to show; the list is
// then incomplete.
bool ZOzeVuzuroVize::GetColumnFilter(int column, bool stopAtFirst) {
    FFilterList.clear();
    const bool caseSensitive = FFilterDropDown->CaseSensitive;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // When the automatic list is off, or the column is fixed and FilterDropDownColumns is not
    // fdAll, the list stays empty and OnGetColumnFilter alone can fill it.
    if (FilterDropDownAuto && (column >= FixedCols() || FilterDropDownColumns == fdAll)) {
        const bool sorted = FFilterDropDown->Sorted;
        // A sorted list ignores every duplicate; an unsorted one only those the rows test for.
        const auto add = [&](const QString& entry, bool testDuplicate) {
            // Uses the same case rule as the sort below. Without CaseSensitive, "Abc" and "ABC"
            // give one entry, spelled as it was first met.
            if ((testDuplicate || sorted) && FFilterList.contains(entry, cs)) return;
            FFilterList.append(entry);
        };
        const TFilterDropDown& fd = *FFilterDropDown;
        // The first data row stands for the whole column. If it holds a check box and both texts
        // are set, the list consists of these two texts and no row is read.
        if (HasCheckBox(column, FixedRows()) && !fd.TextChecked.isEmpty() && !fd.TextUnChecked.isEmpty()) {
            add(fd.TextChecked, true);
            add(fd.TextUnChecked, true);
        } else {
            bool stop = false;
            for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1 && !stop; ++r) {
                if (IsNode(r)) continue;
                add(FilterEntry(GetCellEx(column, r)), true);
                stop = stopAtFirst && !FFilterList.isEmpty();
            }
            // Rows held in GridItems offer their values too, so a filtered column can be switched
            // to another value. With FilterIncremental they do not, and with
            // FilterDropDownMultiCol they do so only if this very column has a filter.
            if (!stop && !FilterIncremental && (!FilterDropDownMultiCol || FFilter->HasFilter(column))) {
                for (const auto& item : GridItems()) {
                    // A stored row can have fewer texts than the grid has columns; a missing one
                    // counts as empty.
                    const QString t = column < item->Texts.size() ? item->Texts[column] : QString();
                    add(t.contains(u' ') ? t + QStringLiteral("=\"") + t + u'"' : t, false);
                    if (stopAtFirst && !FFilterList.isEmpty()) break;
                }
            }
        }
        // Done before the special entries are put in front, so those stay at the top whatever
        // their text is.
        if (sorted)
            std::stable_sort(FFilterList.begin(), FFilterList.end(),
                             [cs](const QString& a, const QString& b) { return a.compare(b, cs) < 0; });
        // FilterDropDownCheck decides between the two special entries, so at most one of them is
        // added.
        if (!FilterDropDownClear.isEmpty() && !FilterDropDownCheck) FFilterList.prepend(FilterDropDownClear);
        if (!FilterDropDownCheckUnCheckAll.isEmpty() && FilterDropDownCheck)
            FFilterList.prepend(FilterDropDownCheckUnCheckAll);
    }
    // Comes last and fires in every case, so a handler can change, fill or empty the finished
    // list, and the result follows what it leaves.
    if (OnGetColumnFilter) OnGetColumnFilter(this, column, FFilterList);
    return !FFilterList.isEmpty();
}

QString ZOzeVuzuroVize::SaveCell(int col, int row) {
    QString text = SaveVirtCells ? GetFormattedCell(col, row) : Cells(col, row);
    if (text.isEmpty()) {
        // An empty check-box cell saves its state as the check texts.
        const TCellType kind = GetCellType(col, row);
        TCheckBoxState state = ui::cbUnchecked;
        // The state is looked up by real row, hence the conversion. A state other than checked,
        // such as the third one of a tri-state box, saves the unchecked text; if no state is
        // found, the text stays empty.
        if ((kind == ctCheckBox || kind == ctTriStateCheckBox) &&
            GetCheckBoxState(col, DisplToRealRow(row), state))
            text = state == ui::cbChecked ? GetCheckTrue(col, row) : GetCheckFalse(col, row);
    }
    // Examined after the check texts are filled in, so markup in those is handled like markup in a
    // cell.
    const int kind = CellTextKind(text, true);
    if (kind == ctkHTML && !SaveWithHTML) text = HTMLToPlainText(text);
    if (kind == ctkRichText) {
        if (SaveWithRTF) {
            // Raw line breaks mean nothing in RTF, so the content survives without them and the
            // saved text stays on one line.
            text.remove(u'\r');
            text.remove(u'\n');
        } else {
            TZvRichEdit& rich = *GetRichEdit();
            // Loading the text into a rich edit control and reading it back as plain text takes
            // the formatting off.
            LoadRichCellText(rich, text);
            text = rich.Text();
        }
    }
    // The handler sees the text in its final form and has the last word on what is saved.
    if (OnSaveCell) OnSaveCell(this, col, row, text);
    return text;
}

void ZOzeVuzuroVize::LoadCell(int col, int row, const QString& value) {
    QString text = value;
    // Works on a copy of the value and runs before the store, so what the handler leaves in it is
    // what the cell gets.
    if (OnLoadCell) OnLoadCell(this, col, row, text);
    SetCells(col, row, text);
}

}  // namespace grid
