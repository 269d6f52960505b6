// The grid's hooks that the data services and the editing code call or extend: cell and click
// events, cells-changed notices, footer recalculation, modified rows, the version, the settings
// objects' change handlers and what they ask of the grid. Operations that a later part of the
// grid builds keep their neutral default here (grid/README.md lists each with its builder).
#include <algorithm>

#include "grid/core/string_grid.h"
#include "platform/ui/graphics.h"

namespace grid {

// ---- events and notices ----------------------------------------------------------------------------

void ZOzeVuzuroVize::ClickCell(int row, int col) {
    if (OnClickCell) OnClickCell(this, row, col);
}

void ZOzeVuzuroVize::CellChanging(int newCol, int newRow, bool& allow) {
    if (newRow != Row() && OnRowChanging) OnRowChanging(this, Row(), newRow, allow);
    if (newCol != Col() && OnColChanging) OnColChanging(this, Col(), newCol, allow);
    if (newCol == Col() && newRow == Row()) return;
    if (!FDisableChange && OnCellChanging) OnCellChanging(this, Row(), Col(), newRow, newCol, allow);
}

void ZOzeVuzuroVize::ScrollCell(int col, int row, int scrollMax, int scrollMin, int scrollPosition) {
    if (OnScrollCell) OnScrollCell(this, col, row, scrollPosition, scrollMin, scrollMax);
}

void ZOzeVuzuroVize::CellsChanged(const ui::TRect& r) {
    if (OnCellsChanged) OnCellsChanged(this, r);
    // A notifier may unregister itself while being told.
    const std::vector<TGridChangeNotifier*> notifiers = FNotifierList;
    for (TGridChangeNotifier* n : notifiers)
        if (std::find(FNotifierList.begin(), FNotifierList.end(), n) != FNotifierList.end())
            n->CellsChanged(r);
    CalcFooter(-1);
}

void ZOzeVuzuroVize::AllCellsChanged() {
    CalcFooter(-1);
}

void ZOzeVuzuroVize::RecalcFooter(int col, int /*row*/) {
    CalcFooter(col);
}

void ZOzeVuzuroVize::ClearModifiedRows() {
    FModifiedRows->Clear();
    Invalidate();
}

int ZOzeVuzuroVize::GetVersionNr() {
    return kGridVersionNr;
}

QString ZOzeVuzuroVize::GetVersionString() {
    const int v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4 Jan, 2015")
        .arg((v >> 24) & 0xFF)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

// ---- settings-change handlers ------------------------------------------------------------------------

void ZOzeVuzuroVize::NavigationChanged(ui::TPersistent*) {}

void ZOzeVuzuroVize::MouseActionsChanged(ui::TPersistent*) {}

void ZOzeVuzuroVize::MouseActionsIsDesigning(ui::TPersistent*, bool& isDesigning) {
    isDesigning = IsDesigning();
}

void ZOzeVuzuroVize::MouseActionsInvalidate(ui::TPersistent*) {
    Invalidate();
}

void ZOzeVuzuroVize::MergedColumnsChanged() {
    SplitAllColumnCells();
    MergeListedColumns();
}

void ZOzeVuzuroVize::SplitAllColumnCells() {
    for (int c = 0; c < ColCount(); ++c) SplitColumnCells(c);
}

// The first listed column merges its runs of equal cells; each further one only inside the
// blocks already made.
void ZOzeVuzuroVize::MergeListedColumns() {
    for (int i = 0; i < FMergedColumns->Count(); ++i) MergeColumnCells(FMergedColumns->Items(i), i == 0);
}

// ---- what the settings objects ask of the grid -----------------------------------------------------

void ZOzeVuzuroVize::SettingsInvalidate() {
    Invalidate();
}

void ZOzeVuzuroVize::SettingsRepaintRow(int row) {
    if (row >= 0 && row < RowCount()) InvalidateRow(row);
}

int ZOzeVuzuroVize::SettingsFixedRows() const {
    return FixedRows();
}

int ZOzeVuzuroVize::SettingsColCount() const {
    return AllColCount();
}

TSortIndexList& ZOzeVuzuroVize::SettingsSortIndexes() {
    return *FSortIndexes;
}

void ZOzeVuzuroVize::SettingsQSort() {
    QSort();
}

void ZOzeVuzuroVize::SettingsQSortIndexed() {
    QSortIndexed();
}

void ZOzeVuzuroVize::SettingsSetFixedGradient(TFixedGradientColor which, ui::TColor value) {
    // The normal-state colours go through the grid's writers: system colours are resolved and the
    // grid repaints; the others are stored as they come.
    switch (which) {
        case fgFrom:
        case fgTo:
        case fgMirrorFrom:
        case fgMirrorTo: SetVUDGradient(which, value); break;
        default: FFixedGradient[which] = value; break;
    }
}

bool ZOzeVuzuroVize::SettingsHasParent() const {
    return Parent() != nullptr;
}

void ZOzeVuzuroVize::SettingsApplyColumnStretch(int index, int width) {
    ApplyColumnStretch(index, width);
}

}  // namespace grid
