// Exchange with the office stand-ins: workbooks (sheet list, load, save), word-processor
// documents (the grid as a table) and databases (a query's records into the cells).
#include "grid/services/office_exchange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "grid/core/string_grid.h"
#include "grid/services/exit_guard.h"
#include "grid/services/text_files.h"
#include "grid/support/cell_text.h"
#include "platform/office/database.h"
#include "platform/office/word_document.h"
#include "platform/office/workbook.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"

namespace grid {
namespace {

// Names and texts cross to the office layer as UTF-8; sizes measured on them are therefore bytes,
// not characters.
std::string Utf8(const QString& s) {
    return s.toStdString();
}

// Quits an application when the exchange created it, on every path.
template <class App>
class TQuitGuard {
public:
    // The flag has to be settled before the guard is built, since it is held by value and decides
    // what the destructor does.
    TQuitGuard(std::shared_ptr<App> app, bool created) : FApp(std::move(app)), FCreated(created) {}
    ~TQuitGuard() {
        // An application that was already running when the exchange attached to it has FCreated
        // false and stays open. The Running check leaves alone one that has already ended.
        if (FCreated && FApp->Running()) FApp->Quit();
    }
    // A copy would share the application and ask it to quit a second time, or too early.
    TQuitGuard(const TQuitGuard&) = delete;
    TQuitGuard& operator=(const TQuitGuard&) = delete;

private:
    std::shared_ptr<App> FApp;
    bool FCreated;
};

// Attaches to a running application if there is one and otherwise starts one. The created flag
// tells the caller which happened and is meant to go straight into a TQuitGuard, so that only an
// application started here is ended here.
template <class App>
std::shared_ptr<App> RunningOrNew(bool& created, std::shared_ptr<App> (*active)(),
                                  std::shared_ptr<App> (*create)()) {
    std::shared_ptr<App> app = active();
    created = app == nullptr;
    return created ? create() : app;
}

// A cell value as the grid's locale writes it; nothing for an error value.
std::optional<QString> ValueText(const office::Variant& v, const rtl::FormatSettings& fs) {
    if (const auto* s = std::get_if<std::string>(&v)) return QString::fromStdString(*s);
    if (const auto* d = std::get_if<double>(&v)) {
        // The shortest form that reads back as the same double takes at most 24 characters, so 32
        // always suffice and the result's error code needs no test.
        std::array<char, 32> buf{};
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), *d);
        QString text = QString::fromLatin1(buf.data(), static_cast<int>(r.ptr - buf.data()));
        // to_chars writes a point whatever the locale, so 3.5 becomes "3,5" where the separator is
        // a comma.
        text.replace(QLatin1Char('.'), QChar(fs.DecimalSeparator));
        return text;
    }
    if (const auto* i = std::get_if<int16_t>(&v)) return QString::number(*i);
    if (const auto* d = std::get_if<office::DateValue>(&v))
        return QString::fromStdString(rtl::FormatDateTime("c", d->day, fs));
    if (const auto* b = std::get_if<bool>(&v)) return *b ? QStringLiteral("True") : QStringLiteral("False");
    // Nothing is not the same as empty text: callers skip the LoadCell for it, so the grid's cell
    // keeps what it held.
    if (std::holds_alternative<office::ErrorValue>(v)) return std::nullopt;
    // What remains, such as an empty cell, gives an empty text, and that does overwrite the grid's
    // cell.
    return QString();
}

// The number of the text, or -1.
int RowNumber(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // toInt also accepts a sign, so the first character must be a digit: "7" gives 7, while "+7"
    // and "-7" both give -1.
    return ok && !text.isEmpty() && text[0].isDigit() ? v : -1;
}

int ColumnOf(const QString& letters) {
    // Results of zero or less become -1, so callers have one value to test for a column that does
    // not read.
    const int c = office::ColumnNumber(Utf8(letters));
    return c > 0 ? c : -1;
}

// One half of an address: the letters before its "$" and the number after it.
void ReadCell(const QString& half, int& col, int& row) {
    // "B$3" splits into "B" and "3", giving column 2 and row 3. Without a "$" the index is -1 and
    // both halves are the whole text, so "B3" gives row -1.
    const int dollar = half.indexOf(QLatin1Char('$'));
    col = ColumnOf(half.left(dollar));
    row = RowNumber(half.mid(dollar + 1));
}

// Loads one sheet, the active one when sheetName is null. The work runs in a fixed order: open
// with limits, find the sheet, check the size and the contents, then resize the grid and fill it.
// Whatever fails in the checks leaves the grid's cells as they were.
void LoadXLS(ZOzeVuzuroVize& grid, const QString& fileName, const QString* sheetName) {
    THourGlass hourGlass;
    auto app = office::CreateApplication();
    // Taken before any resize, because both the offsets and the restoring of the fixed counts
    // further down need the values from before the load.
    const int formerFixedCols = grid.FixedCols(), formerFixedRows = grid.FixedRows();
    try {
        // Inside the try block, so that unwinding quits the application before the handler below
        // runs. The application was created here, hence the constant true.
        TQuitGuard<office::Application> quit(app, true);
        // The reader stops at the grid's bounds while it reads: a small workbook whose shared
        // strings or cell texts expand past them is refused before the reader holds them all.
        office::ReadBounds bounds;
        // The tighter of the reader's own cell limit and the grid's load limit applies.
        bounds.SheetCells = std::min<long long>(bounds.SheetCells, kMaxLoadCells);
        bounds.TextBytes = kMaxLoadTextBytes;
        bounds.Most = "the most a grid loads";
        office::Workbook& book = app->GetWorkbooks().Open(Utf8(fileName), bounds);
        office::Worksheet* sheet = nullptr;
        if (sheetName != nullptr) {
            // Sheets count from 1. The name must match exactly, case included, whereas SaveXLS
            // ignores case when it looks for a sheet.
            for (int i = 1; i <= book.WorksheetCount(); ++i)
                if (QString::fromStdString(book.Worksheets(i).Name()) == *sheetName)
                    sheet = &book.Worksheets(i);
            if (sheet == nullptr) throw VEvuDiraVeduz("Excel worksheet " + Utf8(*sheetName) + " not found");
        } else {
            sheet = &book.Worksheets(book.ActiveSheetIndex());
        }
        const QString address = QString::fromStdString(sheet->UsedRange().Address());
        const TUsedRangeBounds b = ParseUsedRangeAddress(address);
        // A single -1 among the four bounds makes the whole range unusable for sizing the grid.
        const bool bounded = b.FirstCol != -1 && b.FirstRow != -1 && b.LastCol != -1 && b.LastRow != -1;
        // When the fixed cells belong to the saved data, the sheet's first column lands in grid
        // column 0. Otherwise it lands just after the fixed columns, which the sheet does not
        // contain. Rows follow the same rule.
        const int colOffset = grid.SaveFixedCells || grid.SaveFixedCols ? 0 : formerFixedCols;
        const int rowOffset = grid.SaveFixedCells || grid.SaveFixedRows ? 0 : formerFixedRows;
        {
            // The grid the range makes, checked before anything of the grid changes.
            const std::int64_t cols =
                (bounded ? std::int64_t{b.LastCol} - b.FirstCol + 1 : grid.ColCount()) + colOffset;
            const std::int64_t rows =
                (bounded ? std::int64_t{b.LastRow} - b.FirstRow + 1 : grid.RowCount()) + rowOffset;
            if (!FitsGrid(cols, rows))
                throw VEvuDiraVeduz("The used range " + Utf8(address) + " of " + std::to_string(cols) +
                                    " columns and " + std::to_string(rows) +
                                    " rows is larger than the grid can hold (" +
                                    std::to_string(kMaxGridCells) + " cells)");
        }
        {
            // The cells and texts the grid would hold, counted before anything of the grid changes:
            // one shared string of a small workbook may be named by millions of cells, each a text
            // of its own in the grid, so such a sheet is refused here rather than copied.
            std::int64_t cells = 0, chars = 0;
            // This pass only counts and stops by throwing. Exactly kMaxLoadCells cells still pass
            // and the next one is refused; only string values add to the bytes of text.
            sheet->ForEachCell([&](int, int, const office::Variant& value) {
                if (++cells > kMaxLoadCells)
                    throw VEvuDiraVeduz(TooManyRecords(fileName, "cells", kMaxLoadCells));
                if (const auto* text = std::get_if<std::string>(&value))
                    if ((chars += static_cast<std::int64_t>(text->size())) > kMaxLoadTextBytes)
                        throw VEvuDiraVeduz(TooManyRecords(fileName, "bytes of text", kMaxLoadTextBytes));
            });
        }
        if (bounded) {
            // First the size of the range alone; the room for unsaved fixed cells is added in a
            // second step. The totals are those checked by FitsGrid above.
            grid.SetColCount(b.LastCol - b.FirstCol + 1);
            grid.SetRowCount(b.LastRow - b.FirstRow + 1);
        }
        if (colOffset > 0) grid.SetColCount(grid.ColCount() + colOffset);
        if (rowOffset > 0) grid.SetRowCount(grid.RowCount() + rowOffset);
        // The fixed counts go back only where at least one ordinary column or row remains: 2 fixed
        // columns are restored in a grid of 3 columns but not in one of 2.
        if (formerFixedCols < grid.ColCount()) grid.SetFixedCols(formerFixedCols);
        if (formerFixedRows < grid.RowCount()) grid.SetFixedRows(formerFixedRows);

        const rtl::FormatSettings& fs = ui::AppFormatSettings();
        // An address without a colon is a single cell, which is read directly and needs no pass to
        // empty others.
        if (!address.contains(QLatin1Char(':'))) {
            if (auto text = ValueText(sheet->Cell(b.FirstRow, b.FirstCol), fs))
                grid.LoadCell(colOffset, rowOffset, *text);
        } else {
            // The cells the sheet holds, not the rectangle between its first and last: a sheet
            // with one far cell is two cells, not billions. An empty cell of the range empties
            // the grid's cell, so the grid's texts in the range that the sheet leaves empty are
            // emptied first.
            const ui::TGridRect range{colOffset, rowOffset, grid.ColCount() - 1, grid.RowCount() - 1};
            // Takes sheet coordinates and keeps LoadCell inside the grid. With FirstRow 3, offset
            // 1 and Bottom 2, sheet row 4 maps to grid row 2 and is taken, while row 5 maps to 3
            // and is skipped.
            const auto inRange = [&](int row, int column) {
                return row >= b.FirstRow && column >= b.FirstCol &&
                       row - b.FirstRow + rowOffset <= range.Bottom &&
                       column - b.FirstCol + colOffset <= range.Right;
            };
            // Thrown before the inner try, so this message reaches the caller instead of being
            // replaced by the general one below.
            if (!bounded) throw office::EOleException("'" + Utf8(address) + "' is not a valid range");
            try {
                for (const ui::TGridCoord& cell : grid.TextCellsIn(range)) {
                    // The reverse of the mapping used for loading: grid column 1 with offset 1 and
                    // FirstCol 2 is sheet column 2.
                    const int row = cell.Y - rowOffset + b.FirstRow, column = cell.X - colOffset + b.FirstCol;
                    // Cells the sheet does hold are left to the next pass, so they are not written
                    // twice.
                    if (std::holds_alternative<office::Empty>(sheet->Cell(row, column)))
                        grid.LoadCell(cell.X, cell.Y, QString());
                }
                // Equal short texts of a column (a shared string named by many cells) are one text.
                TSharedTexts shared;
                sheet->ForEachCell([&](int row, int column, const office::Variant& value) {
                    if (!inRange(row, column)) return;
                    if (auto text = ValueText(value, fs)) {
                        const int col = colOffset + column - b.FirstCol;
                        grid.LoadCell(col, rowOffset + row - b.FirstRow, shared.Text(col, *text));
                    }
                });
            } catch (const office::EOleException&) {
                // Only errors of the office layer while the range is read get this message; other
                // exceptions pass unchanged.
                throw rtl::Exception("Incorrect XLS file");
            }
        }
        book.Close();
    } catch (...) {
        // The grid may already be resized or partly filled when an error arrives, so it is told
        // that everything changed before the error goes on to the caller.
        grid.CellsChanged(ui::TRect{0, 0, grid.ColCount(), grid.RowCount()});
        grid.AllCellsChanged();
        throw;
    }
    grid.CellsChanged(ui::TRect{0, 0, grid.ColCount(), grid.RowCount()});
    grid.AllCellsChanged();
}

// Writes the grid's save range to one of three places: a named sheet of the file, the first sheet
// of a new workbook, or the active sheet of the running application. The choice also settles the
// start row and whether the workbook is saved in place or under the file name.
void SaveXLS(ZOzeVuzuroVize& grid, const QString& fileName, const QString* sheetName, bool createNewSheet) {
    THourGlass hourGlass;
    bool created = false;
    auto app =
        RunningOrNew<office::Application>(created, office::GetActiveApplication, office::CreateApplication);
    TQuitGuard<office::Application> quit(app, created);
    const std::string file = Utf8(fileName);
    office::Workbook* book = nullptr;
    office::Worksheet* sheet = nullptr;
    int startRow = 1;
    // Set only when the file itself was opened, and decides between Save and SaveAs at the end.
    bool opened = false;
    if (sheetName != nullptr) {
        std::error_code ec;
        // A workbook that exists but cannot be opened raises: adding a new one instead would
        // replace the file and lose its sheets.
        if (std::filesystem::exists(file, ec)) {
            book = &app->GetWorkbooks().Open(file);
            opened = true;
        } else {
            book = &app->GetWorkbooks().Add();
        }
        // Excel treats sheet names that differ only in case as the same, so "data" must find
        // "Data"; adding a second one would clash.
        for (int i = 1; i <= book->WorksheetCount(); ++i)
            if (QString::fromStdString(book->Worksheets(i).Name()).compare(*sheetName, Qt::CaseInsensitive) ==
                0)
                sheet = &book->Worksheets(i);
        if (sheet == nullptr) {
            sheet = &book->AddSheetAfterLast();
            sheet->SetName(Utf8(*sheetName));
        }
    } else if (createNewSheet || app->ActiveWorkbook() == nullptr) {
        book = &app->GetWorkbooks().Add();
        sheet = &book->Worksheets(1);
    } else {
        book = app->ActiveWorkbook();
        sheet = app->ActiveSheet();
        // In the active sheet the grid starts at the row of the active cell but always in column
        // A.
        startRow = app->ActiveCell().Row();
    }

    const int firstRow = grid.SaveStartRow(), firstCol = grid.SaveStartCol();
    // The end row and column are inclusive: rows 1 to 3 make 3 rows.
    const int rows = grid.SaveEndRow() - firstRow + 1, cols = grid.SaveEndCol() - firstCol + 1;
    grid.ExportNotification(esExportStart, firstRow);
    // An empty save range has no valid address, so nothing is written, yet the start and done
    // notifications are sent and the workbook is saved.
    if (rows > 0 && cols > 0) {
        // The values are gathered first and set in one call, which needs the array and the target
        // range to have the same size.
        office::VariantArray values(rows, cols);
        for (int r = 0; r < rows; ++r) {
            grid.ExportNotification(esExportNextRow, firstRow + r);
            // The loop counts displayed columns, while SaveCell is asked for the real one, so the
            // sheet shows the columns in the order of the screen.
            for (int c = 0; c < cols; ++c)
                values.At(r, c) =
                    Utf8(RemoveCRChars(grid.SaveCell(grid.DisplToRealCol(firstCol + c), firstRow + r)));
        }
        // With startRow 5, 3 rows and 2 columns the range is A5 to B7. The last row is computed as
        // long long so that the sum cannot overflow.
        sheet
            ->GetRange(
                'A' + std::to_string(startRow),
                office::ColumnLetters(cols) + std::to_string(static_cast<long long>(startRow) + rows - 1))
            .SetValue(values);
    }
    grid.ExportNotification(esExportDone, -1);
    // A failed save raises (after the clean-up); the file it would replace stays as it was.
    if (opened)
        book->Save();
    else
        book->SaveAs(file);
}

// Puts the whole grid into a document as a table, fixed cells included and without regard to the
// save range that SaveXLS follows. A non-null bookmark means that the document in fileName is
// extended.
void SaveDOC(ZOzeVuzuroVize& grid, const QString& fileName, const QString* bookmark, bool createNewDocument) {
    namespace word = office::word;
    THourGlass hourGlass;
    bool created = false;
    auto app = RunningOrNew<word::Application>(created, word::GetActiveApplication, word::CreateApplication);
    TQuitGuard<word::Application> quit(app, created);
    // A bookmark, even an empty one, opens the file. Otherwise the active document is used if
    // there is one and no new one was asked for.
    word::Document* doc = bookmark != nullptr ? &app->GetDocuments().Open(Utf8(fileName))
                          : !createNewDocument && app->ActiveDocument() != nullptr
                              ? app->ActiveDocument()
                              : &app->GetDocuments().Add();
    doc->ShowSpellingErrors = false;
    doc->TypeText(Utf8(grid.Text()));
    doc->TypeParagraph();

    // Each of the three branches below sets it, so it can be dereferenced when the table is added.
    std::optional<word::Range> where;
    // Null and empty bookmarks differ: null puts the table at the start of the document, while an
    // empty or unknown name appends it at the end.
    if (bookmark == nullptr) {
        where = doc->GetRange(0, 0);
    } else if (!bookmark->isEmpty() && doc->BookmarkExists(Utf8(*bookmark))) {
        where = doc->Goto(word::wdGoToBookmark, Utf8(*bookmark));
    } else {
        // The new paragraph gives the table a line of its own. The range then starts and ends at
        // the same position, so no text is replaced.
        doc->AddParagraph();
        const int end = doc->SelectionGoto(word::wdGoToLine, word::wdGoToLast).End();
        where = doc->GetRange(end, end);
    }
    word::Table table = doc->AddTable(*where, grid.RowCount(), grid.ColCount());
    grid.ExportNotification(esExportStart, 0);
    // Table cells count from 1 and grid cells from 0, so grid cell 0, 0 goes to Cell(1, 1).
    for (int a = 1; a <= grid.RowCount(); ++a) {
        grid.ExportNotification(esExportNextRow, a);
        for (int c = 1; c <= grid.ColCount(); ++c) {
            word::CellRange cell = table.Cell(a, c);
            cell.InsertAfter(Utf8(grid.SaveCell(grid.DisplToRealCol(c - 1), a - 1)));
            // Only the low byte holds the alignment; higher bits would make the value match no
            // case.
            switch (static_cast<ui::TAlignment>(grid.CalcCellAlignment(c - 1, a - 1) & 0xFF)) {
                case ui::taRightJustify: cell.SetParagraphAlignment(word::wdAlignParagraphRight); break;
                case ui::taCenter: cell.SetParagraphAlignment(word::wdAlignParagraphCenter); break;
                default: break;
            }
        }
    }
    grid.ExportNotification(esExportDone, -1);
    doc->SaveAs(Utf8(fileName));
}

}  // namespace

// Strips the leading "$" of each half, so that a "$" left over can only separate letters from a
// number. "$B$3:$D$4" becomes "B$3" and "D$4", hence columns 2 to 4 and rows 3 to 4. A text with
// neither a colon nor a "$" keeps the default of cell 1, 1.
TUsedRangeBounds ParseUsedRangeAddress(const QString& address) {
    TUsedRangeBounds b;
    const int colon = address.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString first = address.left(colon), last = address.mid(colon + 1);
        if (first.startsWith(QLatin1Char('$'))) first.remove(0, 1);
        if (last.startsWith(QLatin1Char('$'))) last.remove(0, 1);
        // "$1:$5" is "1" and "5" by now, so no "$" remains and the halves are row numbers.
        if (!first.contains(QLatin1Char('$'))) {  // whole rows
            b.FirstCol = 1;
            b.LastCol = 256;
            b.FirstRow = RowNumber(first);
            // With no "$" the index is -1 and the whole half is read.
            b.LastRow = RowNumber(last.mid(last.indexOf(QLatin1Char('$')) + 1));
        } else {
            ReadCell(first, b.FirstCol, b.FirstRow);
            ReadCell(last, b.LastCol, b.LastRow);
        }
    } else if (address.contains(QLatin1Char('$'))) {
        // "$C$7" is read as "C$7", column 3 and row 7, and the last cell is the same as the first.
        ReadCell(address.mid(1), b.FirstCol, b.FirstRow);
        b.LastCol = b.FirstCol;
        b.LastRow = b.FirstRow;
    }
    return b;
}

QStringList ZOzeVuzuroVize::GetXLSSheets(const QString& fileName) {
    THourGlass hourGlass;
    auto app = office::CreateApplication();
    TQuitGuard<office::Application> quit(app, true);
    office::Workbook& book = app->GetWorkbooks().Open(Utf8(fileName));
    QStringList names;
    for (int i = 1; i <= book.WorksheetCount(); ++i)
        names.append(QString::fromStdString(book.Worksheets(i).Name()));
    // Nothing was changed, so the workbook is marked as saved before the guard quits the
    // application.
    book.MarkSaved();
    return names;
}

// The null name selects the sheet that is active in the workbook.
void ZOzeVuzuroVize::LoadFromXLS(const QString& fileName) {
    LoadXLS(*this, fileName, nullptr);
}

void ZOzeVuzuroVize::LoadFromXLSSheet(const QString& fileName, const QString& sheetName) {
    LoadXLS(*this, fileName, &sheetName);
}

void ZOzeVuzuroVize::SaveToXLS(const QString& fileName, bool createNewSheet) {
    SaveXLS(*this, fileName, nullptr, createNewSheet);
}

// The last argument has no effect here, because a sheet name is tested first in SaveXLS.
void ZOzeVuzuroVize::SaveToXLSSheet(const QString& fileName, const QString& sheetName) {
    SaveXLS(*this, fileName, &sheetName, true);
}

void ZOzeVuzuroVize::SaveToDOC(const QString& fileName, bool createNewDocument) {
    SaveDOC(*this, fileName, nullptr, createNewDocument);
}

// The address of a reference is never null, so an empty bookmark still means appending to the
// existing file.
void ZOzeVuzuroVize::AppendToDoc(const QString& fileName, const QString& bookmark) {
    SaveDOC(*this, fileName, &bookmark, false);
}

void ZOzeVuzuroVize::LoadFromMDBSQL(const QString& fileName, const QString& sql) {
    // Both are closed on every path, errors included (their destructors close them).
    office::ado::Connection connection;
    // Declared after the connection and therefore destroyed before it, so the records never
    // outlive what they read from.
    office::ado::Recordset records;
    connection.Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + Utf8(fileName));
    records.SetActiveConnection(connection);
    records.Open(Utf8(sql));
    const int n = records.FieldCount();
    SetColCount(n + FixedCols());
    // The field names go into the last fixed row, just above the data; a grid without fixed rows
    // shows none.
    if (FixedRows() > 0)
        for (int i = 0; i < n; ++i)
            SetCellEx(FixedCols() + i, FixedRows() - 1, QString::fromStdString(records.Fields(i).Name()));
    // Sizes the grid in one step when the count is known. ADO reports -1 when it is not, and then
    // the loop adds rows as they come.
    if (records.RecordCount() > 0) SetRowCount(FixedRows() + static_cast<int>(records.RecordCount()));
    // The end of the records decides when to stop, not the count.
    for (int row = FixedRows(); !records.Eof(); ++row) {
        if (RowCount() <= row) SetRowCount(row + 1);
        for (int i = 0; i < n; ++i) {
            // A field without data is loaded as empty text and its value is not asked for, so a
            // null never reaches the conversion.
            const office::ado::Field& f = records.Fields(i);
            LoadCell(FixedCols() + i, row,
                     f.ActualSize() > 0 ? QString::fromStdString(f.Value()) : QString());
        }
        records.MoveNext();
    }
    records.Close();
    connection.Close();
}

void ZOzeVuzuroVize::LoadFromMDBTable(const QString& fileName, const QString& table) {
    // The table name goes into the text as given: the connection is read-only and runs one
    // statement, so text after the name is refused rather than run.
    LoadFromMDBSQL(fileName, QStringLiteral("SELECT * FROM ") + table);
}

}  // namespace grid
