// Typed and real-index cell access: the display-text override (links), integer and float views,
// HTML control values, access by real row (hidden rows included), by unsorted row, text views,
// the current cell and the version.
#include <QRegularExpression>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_text.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/streams.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/rich_edit.h"

namespace grid {

namespace {

// ReadInteger throws this text both for malformed input and for a number that does not fit in 32
// bits, so the message does not tell the two apart.
const char kNoInteger[] = "Cell does not contain integer value";
const char kNoFloat[] = "Cell does not contain a float value";

// Invariant settings: a period as decimal point, no thousands separator.
rtl::FormatSettings InvariantSettings() {
    // This is a copy, so the separators set below do not reach the application's own settings.
    rtl::FormatSettings fs = ui::AppFormatSettings();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    return fs;
}

// Formats with the application's settings, so the stored text carries the user's separators. The
// float getters below therefore pass cell text through ExtractNumericText with those same settings
// before ReadFloat parses it.
QString FormatOne(const QString& format, double value) {
    return QString::fromStdU16String(rtl::Format(format.toStdU16String(), {value}, ui::AppFormatSettings()));
}

}  // namespace

// ---- display text -------------------------------------------------------------------------------

void ZOzeVuzuroVize::GetDisplText(int col, int row, QString& value) {
    // The inherited text comes first, then the group count is appended, and only then is the whole
    // result searched for a link.
    TBaseGrid::GetDisplText(col, row, value);
    // Only column 1 of a group header row that lies within the grid gets a count. A header
    // spanning 6 rows with one sub-group header inside shows 6 - 1 - 1 = 4.
    if (FGrouping && FGrouping->ShowGroupCount && col == 1 && row >= 0 && row < RowCount() && IsNode(row)) {
        // The rows of the group that are no sub-group headers.
        const int n = GetNodeSpan(row) - 1 - GetSubNodeCount(row);
        const QString& fmt = FGrouping->GroupCountFormat;
        // A custom format receives the count as its only argument. With an empty format the suffix
        // is a space and the number in parentheses, such as " (4)".
        value +=
            fmt.isEmpty()
                ? QStringLiteral(" (%1)").arg(n)
                : QString::fromStdU16String(rtl::Format(fmt.toStdU16String(), {n}, ui::AppFormatSettings()));
    }
    if (FURLShowInText) {
        static const QString prefixes[] = {QStringLiteral("HTTP://"), QStringLiteral("WWW."),
                                           QStringLiteral("MAILTO:"), QStringLiteral("HTTPS://"),
                                           QStringLiteral("NNTP://"), QStringLiteral("FILE://"),
                                           QStringLiteral("FTP://")};
        // The first prefix that occurs wins, so a text is wrapped at most once.
        for (const QString& prefix : prefixes) {
            // The wrapped text goes into a separate string, so value stays as it was for the next
            // prefix when this one does not occur.
            QString wrapped;
            if (WrapURLInAnchor(value, prefix, wrapped)) {
                value = wrapped;
                break;
            }
        }
    }
}

// ---- integers and floats ------------------------------------------------------------------------

int ZOzeVuzuroVize::ReadInteger(const QString& text, bool viaFloat) {
    QString t = text;
    // An empty text or a lone minus sign counts as 0 instead of raising an error.
    if (t.isEmpty() || t == QLatin1String("-")) t = QStringLiteral("0");
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    // Only text holding one of the user's separators takes the float route. Plain digits go to the
    // integer parser below even when viaFloat is set.
    if (viaFloat && (t.contains(QChar(fs.DecimalSeparator)) || t.contains(QChar(fs.ThousandSeparator)))) {
        double d = 0;
        // The range is tested before rounding so that Round only sees values near the 32-bit
        // range. Written as a negated condition, the test also rejects NaN, for which both
        // comparisons are false.
        if (!rtl::TryStrToFloat(t.toStdString(), d, fs) || !(d >= -2147483648.5 && d <= 2147483647.5))
            throw VEvuDiraVeduz(kNoInteger);
        const std::int64_t r = rtl::Round(d);
        // The first test lets half a unit through at each end, so 2147483647.5 can still round to
        // 2147483648 and has to be stopped here.
        if (r < INT32_MIN || r > INT32_MAX) throw VEvuDiraVeduz(kNoInteger);
        return static_cast<int>(r);
    }
    std::int32_t v = 0;
    if (!rtl::TryStrToInt(t.toStdString(), v)) throw VEvuDiraVeduz(kNoInteger);
    return v;
}

// Parses with InvariantSettings, so the decimal separator must be a period whatever the user's
// settings are. Empty text and a lone minus give 0, as in ReadInteger; other unreadable text
// throws.
double ZOzeVuzuroVize::ReadFloat(const QString& text) {
    QString t = text;
    if (t.isEmpty() || t == QLatin1String("-")) t = QStringLiteral("0");
    double d = 0;
    if (!rtl::TryStrToFloat(t.toStdString(), d, InvariantSettings())) throw VEvuDiraVeduz(kNoFloat);
    return d;
}

void ZOzeVuzuroVize::SetInts(int col, int row, int value) {
    SetCellEx(col, row, QString::number(value));
    // With hidden columns, the real column col may be displayed at another index, and it is the
    // cell at that index that has to be repainted.
    if (NumHiddenColumns() > 0 && DisplColIndex(col) != col) RepaintCell(DisplColIndex(col), row);
}

int ZOzeVuzuroVize::GetInts(int col, int row) {
    // Markup is removed before trimming, so blanks left next to a tag go too. Passing true accepts
    // text with the user's separators and rounds a fraction to an integer.
    return ReadInteger(HTMLToPlainText(GetCellEx(col, row)).trimmed(), true);
}

void ZOzeVuzuroVize::SetAllInts(int col, int row, int value) {
    SetCellsEx(col, row, QString::number(value));
}

int ZOzeVuzuroVize::GetAllInts(int col, int row) {
    // Stricter than GetInts: markup is not removed and the float route is off, so a text with tags
    // or a decimal part throws.
    return ReadInteger(GetCellsEx(col, row).trimmed(), false);
}

// Gives every cell the same format. SetFloats asks here for its cell, while SetAllFloats reads
// FloatFormat directly.
QString ZOzeVuzuroVize::GetFloatFormat(int /*col*/, int /*row*/) {
    return FloatFormat;
}

void ZOzeVuzuroVize::SetFloats(int col, int row, double value) {
    SetCellEx(col, row, FormatOne(GetFloatFormat(col, row), value));
}

double ZOzeVuzuroVize::GetFloats(int col, int row) {
    // Three steps: markup is dropped, the numeric part is extracted under the user's settings, and
    // ReadFloat parses that with a period as decimal separator.
    return ReadFloat(ExtractNumericText(HTMLToPlainText(GetCellEx(col, row)), ui::AppFormatSettings()));
}

void ZOzeVuzuroVize::SetAllFloats(int col, int row, double value) {
    SetCellsEx(col, row, FormatOne(FloatFormat, value));
}

double ZOzeVuzuroVize::GetAllFloats(int col, int row) {
    return ReadFloat(ExtractNumericText(GetCellsEx(col, row), ui::AppFormatSettings()));
}

// ---- HTML control values ------------------------------------------------------------------------

QString ZOzeVuzuroVize::GetCtrlVal(int col, int row, const QString& id) {
    QString value;
    // A missing control and a control with an empty value both give an empty string, so callers
    // cannot tell them apart by the result.
    if (!GetHTMLControlValue(GetCellEx(col, row), id, value)) return QString();
    return value;
}

void ZOzeVuzuroVize::SetCtrlVal(int col, int row, const QString& id, const QString& value) {
    QString text = GetCellEx(col, row);
    // The text is edited in a local copy, and the cell is written only when SetHTMLControlValue
    // reports success.
    if (SetHTMLControlValue(text, id, value)) SetCellEx(col, row, text);
}

// ---- real rows ----------------------------------------------------------------------------------

ZOzeVuzuroVize::TGridItem* ZOzeVuzuroVize::GetHiddenRowStrings(int idx) {
    // Linear search by real row number. The returned pointer is borrowed from the grid's item
    // list, so callers must not delete it or keep it past the item's life.
    for (const auto& item : GridItems())
        if (item->Idx == idx) return item.get();
    return nullptr;
}

namespace {
// Grows a hidden row's cells with empty texts (and no properties) up to col.
void GrowTo(ZOzeVuzuroVize::TGridItem& item, int col) {
    while (item.Texts.size() <= col) item.Texts.append(QString());
    // The property list may lag behind the texts. New slots are null, meaning no properties yet,
    // and a list that is already long enough stays as it is.
    if (static_cast<int>(item.Objects.size()) < item.Texts.size())
        item.Objects.resize(static_cast<std::size_t>(item.Texts.size()), nullptr);
}
}  // namespace

// A hidden row is read from its own item and passed through GetDisplText here; a visible row is
// translated to its displayed index and left to GetCellEx. Negative indexes give an empty string.
QString ZOzeVuzuroVize::GetCellsEx(int col, int row) {
    if (col < 0 || row < 0) return QString();
    if (IsHiddenRow(row)) {
        TGridItem* cells = GetHiddenRowStrings(row);
        if (!cells) return QString();
        // Even a read may lengthen the hidden row. Without this, Texts[col] would be out of range
        // for a column the row has never held.
        GrowTo(*cells, col);
        // GetDisplText changes its argument, so it works on a copy and the stored text keeps
        // neither group count nor anchor.
        QString value = cells->Texts[col];
        GetDisplText(col, row, value);
        return value;
    }
    return GetCellEx(col, RealToDisplRow(row));
}

void ZOzeVuzuroVize::SetCellsEx(int col, int row, const QString& value) {
    // Hidden rows have no displayed index, so the value goes straight into the item and nothing is
    // repainted. If no item carries this row number, the value is dropped silently.
    if (IsHiddenRow(row)) {
        if (TGridItem* cells = GetHiddenRowStrings(row)) {
            GrowTo(*cells, col);
            cells->Texts[col] = value;
        }
        return;
    }
    SetCellEx(col, RealToDisplRow(row), value);
    if (DisplColIndex(col) != col) RepaintCell(DisplColIndex(col), RealToDisplRow(row));
}

// Returns the stored text of a hidden row without display additions. Unlike GetCellsEx it does not
// extend the row: a column beyond its texts raises EListError.
QString ZOzeVuzuroVize::GetGridCellsEx(int col, int row) {
    if (IsHiddenRow(row)) {
        TGridItem* cells = GetHiddenRowStrings(row);
        if (!cells || col < 0 || col >= cells->Texts.size())
            throw rtl::EListError("List index out of bounds");
        return cells->Texts[col];
    }
    return GetGridCell(col, RealToDisplRow(row));
}

void ZOzeVuzuroVize::SetGridCellsEx(int col, int row, const QString& value) {
    if (IsHiddenRow(row)) {
        TGridItem* cells = GetHiddenRowStrings(row);
        // A hidden row is not grown here, so only columns it already holds can be written;
        // SetCellsEx is the call that extends it.
        if (!cells || col < 0 || col >= cells->Texts.size())
            throw rtl::EListError("List index out of bounds");
        cells->Texts[col] = value;
        return;
    }
    SetGridCell(col, RealToDisplRow(row), value);
    if (DisplColIndex(col) != col) RepaintCell(DisplColIndex(col), RealToDisplRow(row));
}

std::uintptr_t ZOzeVuzuroVize::GetObjectsEx(int col, int row) {
    if (IsHiddenRow(row)) {
        TCellProperties* props = GetGridObjectEx(col, row);
        // A result of 0 means either that the cell has no properties or that its stored object is
        // 0.
        return props ? props->CellObject() : 0;
    }
    return GetObjectEx(col, RealToDisplRow(row));
}

void ZOzeVuzuroVize::SetObjectsEx(int col, int row, std::uintptr_t value) {
    if (IsHiddenRow(row)) {
        TGridItem* cells = GetHiddenRowStrings(row);
        if (!cells || col < 0) return;
        GrowTo(*cells, col);
        // A reference to the slot, so that the properties created below are stored in the row's
        // item and found again by the next call.
        TCellProperties*& props = cells->Objects[static_cast<std::size_t>(col)];
        if (!props) {
            // A hidden cell gets properties with the grid's defaults; no cell of the grid is touched.
            props = new TCellProperties(this, col, row);
        }
        props->SetCellObject(value);
        return;
    }
    SetObjectEx(col, RealToDisplRow(row), value);
}

// Null covers several cases alike: no item for the hidden row, a column or row out of range, and a
// hidden cell whose slot is still empty. Callers must test the result.
TCellProperties* ZOzeVuzuroVize::GetGridObjectEx(int col, int row) {
    if (IsHiddenRow(row)) {
        TGridItem* cells = GetHiddenRowStrings(row);
        if (!cells || col < 0 || col >= static_cast<int>(cells->Objects.size())) return nullptr;
        return cells->Objects[static_cast<std::size_t>(col)];
    }
    const int r = RealToDisplRow(row);
    if (col < 0 || r < 0 || col >= TotalColCount() || r >= RowCount()) return nullptr;
    return GetGridObject(col, r);
}

int ZOzeVuzuroVize::GetAllColWidths(int col) const {
    // A hidden column has no displayed width to ask for, so its width comes from the values kept
    // per real column.
    if (!ColumnVisible(col)) return AllColWidth(col);
    return ColWidths(DisplColIndex(col));
}

void ZOzeVuzuroVize::SetAllColWidths(int col, int value) {
    // The width is recorded for hidden columns as well, so GetAllColWidths can return it. Only a
    // visible column also has its displayed width changed.
    if (col >= 0 && col < static_cast<int>(FAllColWidths.size()))
        FAllColWidths[static_cast<std::size_t>(col)] = value;
    if (ColumnVisible(col)) SetColWidths(DisplColIndex(col), value);
}

// ---- sort order ---------------------------------------------------------------------------------

int ZOzeVuzuroVize::SortedRowIndex(int row) {
    const TIntList& x = *FSortRowXRef;
    // The table maps a sorted position to the row's earlier position. With entries 2, 0, 1,
    // position 0 gives 2. Positions outside the table pass through unchanged, and the result is
    // then converted to a real row.
    const int r = row >= 0 && row < x.Count() ? x.Items(row) : row;
    return DisplToRealRow(r);
}

// The reverse lookup, by linear search: with entries 2, 0, 1, row 2 is found at position 0. An
// empty table leaves the row as it is; a row absent from a filled table gives the entry count.
int ZOzeVuzuroVize::UnSortedRowIndex(int row) {
    const TIntList& x = *FSortRowXRef;
    if (x.Count() == 0) return row;
    for (int k = 0; k < x.Count(); ++k)
        if (x.Items(k) == row) return k;
    return x.Count();
}

namespace {
// Differs from UnSortedRowIndex for rows past the table, which keep their number: with three
// entries, row 7 stays 7. An empty table therefore leaves every non-negative row unchanged.
int UnsortedPosition(const TIntList& x, int row) {
    if (row > x.Count()) return row;
    for (int k = 0; k < x.Count(); ++k)
        if (x.Items(k) == row) return k;
    return x.Count();
}
}  // namespace

QString ZOzeVuzuroVize::GetUnSortedCell(int col, int row) {
    return GetCellEx(col, UnsortedPosition(*FSortRowXRef, row));
}

void ZOzeVuzuroVize::SetUnSortedCell(int col, int row, const QString& value) {
    SetCellEx(col, UnsortedPosition(*FSortRowXRef, row), value);
}

namespace {
int OriginalColumn(const ZOzeVuzuroVize& grid, int col) {
    const int p = grid.ColumnPosition(col);
    // ColumnPosition answers -1 when it has no position for the column, and then the index is used
    // as given.
    return p == -1 ? col : p;
}
}  // namespace

QString ZOzeVuzuroVize::GetOriginalCells(int col, int row) {
    return GetCellEx(OriginalColumn(*this, col), row);
}

void ZOzeVuzuroVize::SetOriginalCells(int col, int row, const QString& value) {
    SetCellEx(OriginalColumn(*this, col), row, value);
}

// ---- text views ---------------------------------------------------------------------------------

QString ZOzeVuzuroVize::GetStrippedCell(int col, int row) {
    return HTMLToPlainText(GetCellEx(col, row));
}

int ZOzeVuzuroVize::GetLinesInCell(int col, int row) {
    return TextLineCount(GetCellEx(col, row), true);
}

// ---- the current cell ---------------------------------------------------------------------------

QString ZOzeVuzuroVize::GetCurrentCell() {
    // With VirtualEdit the text is fetched through GetCellEx; otherwise it is read from the store
    // with GetGridCell. Both use the same base cell.
    if (VirtualEdit) return GetCurrentCellVirtual();
    const ui::TPoint b = BaseCell(GetRealCol(), Row());
    return GetGridCell(b.X, b.Y);
}

QString ZOzeVuzuroVize::GetCurrentCellVirtual() {
    const ui::TPoint b = BaseCell(GetRealCol(), Row());
    return GetCellEx(b.X, b.Y);
}

void ZOzeVuzuroVize::SetCurrentCell(const QString& value) {
    const ui::TPoint b = BaseCell(GetRealCol(), Row());
    SetCellEx(b.X, b.Y, value);
}

QString ZOzeVuzuroVize::GetGridCellText(int col, int row) {
    return GetGridCell(col, row);
}

QString ZOzeVuzuroVize::GetEditText(int col, int row) {
    FNoEditChange = true;
    // The default in-place editor takes its alignment itself once it exists.
    const ui::TPoint b = BaseCell(RealColIndex(col), row);
    const QString text = TBaseGrid::GetEditText(b.X, b.Y);
    // Unless EditWithTags is set, the editor is handed plain text without the cell's markup.
    return EditWithTags ? text : HTMLToPlainText(text);
}

void ZOzeVuzuroVize::SetEditText(int col, int row, const QString& value) {
    // The column arrives as a displayed index and must become a real one before the base cell is
    // looked up, just as in GetEditText.
    const ui::TPoint b = BaseCell(RealColIndex(col), row);
    TBaseGrid::SetEditText(b.X, b.Y, value);
}

void ZOzeVuzuroVize::SetCurrentCellEditText(const QString& value) {
    // The store takes displayed columns; the base cell is found at the real column.
    const ui::TPoint b = BaseCell(GetRealCol(), Row());
    // SetEditText converts its column back with RealColIndex, so passing b.X unconverted would hit
    // the wrong cell once columns are hidden.
    SetEditText(DisplColIndex(b.X), b.Y, value);
}

// ---- rich-text cells ----------------------------------------------------------------------------

void ZOzeVuzuroVize::CellToRich(int col, int row, ui::TCustomRichEdit& richEditor) {
    LoadRichCellText(richEditor, GetCellEx(col, row));
}

QString ZOzeVuzuroVize::RichToString(ui::TCustomRichEdit& richEditor) {
    // Once the grid is being destroyed, the result is empty and the editor is not touched.
    if (Destroying()) return QString();
    rtl::TMemoryStream stream;
    richEditor.Lines().SaveToStream(&stream);
    const auto& data = stream.Bytes();
    // Latin-1 turns each byte into exactly one character, so the saved stream is carried into the
    // string without loss.
    return QString::fromLatin1(reinterpret_cast<const char*>(data.data()),
                               static_cast<qsizetype>(data.size()));
}

void ZOzeVuzuroVize::RichToCell(int col, int row, ui::TCustomRichEdit& richEditor) {
    SetCellEx(col, row, RichToString(richEditor));
}

// ---- version ------------------------------------------------------------------------------------

QString ZOzeVuzuroVize::GetVersion() {
    // Unsigned, so that shifting down the top byte cannot bring in sign bits. For example,
    // 0x01020304 becomes 1.2.3.4.
    const auto v = static_cast<std::uint32_t>(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

}  // namespace grid
