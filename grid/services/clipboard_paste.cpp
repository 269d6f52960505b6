// Clipboard paste: the private cell format, else rich text into one cell, else TAB and line-break
// text parsed into cells (the parser dropped text shares). A paste into a larger selection fills
// it: one value everywhere, two values a series, other blocks repeated with their own size.
#include <algorithm>
#include <cstdint>

#include "grid/core/cell_properties.h"
#include "grid/core/floating_footer.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/services/cell_stream.h"
#include "grid/services/clipboard_formats.h"
#include "grid/services/exit_guard.h"
#include "grid/services/grid_drag_drop.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "grid/support/wide_text.h"
#include "platform/os/codepages.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

// A field of several lines as a spreadsheet quotes it: the quotes go, vertical tabs are breaks.
QString Unquote(QString s) {
    if (!s.contains(QLatin1Char('\n'))) return s;
    if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    s.replace(QChar(11), QLatin1String("\r\n"));
    return s;
}

// The pieces of a text at each CR (a LF right after it belongs to the break), each with whether
// a CR ended it.
std::vector<std::pair<QString, bool>> Pieces(const QString& text) {
    std::vector<std::pair<QString, bool>> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r')) continue;
        out.emplace_back(text.mid(start, i - start), true);
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    out.emplace_back(text.mid(start), false);
    return out;
}

// Text of programs that end lines with LF alone: each LF outside double quotes becomes CR LF, so
// it splits into rows as the grid's own text does (a quoted LF stays inside its field). Text
// with any CR already has its breaks.
QString WithLineBreaks(const QString& text) {
    if (text.contains(QLatin1Char('\r')) || !text.contains(QLatin1Char('\n'))) return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char('\n') && !quoted) out += QLatin1Char('\r');
        out += c;
    }
    return out;
}

bool TextToDateTime(const QString& s, rtl::TDateTime& t, const rtl::FormatSettings& fs) {
    const std::string text = s.trimmed().toStdString();
    if (rtl::TryStrToDate(text, t, fs) || rtl::TryStrToTime(text, t, fs)) return true;
    const auto space = text.find(' ');
    rtl::TDateTime d = 0, tm = 0;
    if (space == std::string::npos || !rtl::TryStrToDate(text.substr(0, space), d, fs) ||
        !rtl::TryStrToTime(text.substr(space + 1), tm, fs))
        return false;
    t = d + tm;
    return true;
}

}  // namespace

bool ZOzeVuzuroVize::TakesTypedText() {
    return (Options() & ui::goEditing) || Navigation().AllowClipboardAlways ||
           MouseActions().RangeSelectAndEdit;
}

bool ZOzeVuzuroVize::AllowFmtClipboard() {
    return Navigation().AllowFmtClipboard;
}

void ZOzeVuzuroVize::MarkPastedRows(ui::TPoint sourceTopLeft, const ui::TGridRect& pastedRect,
                                    TClipOperation op) {
    (void)sourceTopLeft;
    (void)op;
    if (!ShowModified().Enabled) return;
    for (int r = pastedRect.Top; r <= pastedRect.Bottom; ++r) SetRowModified(r, true);
}

bool IsPlainCheckBox(ZOzeVuzuroVize& g, int realCol, int row) {
    const TCellGraphic* cg = g.GetCellGraphic(realCol, row);
    return cg && cg->CellType() == ctCheckBox;
}

namespace {

// A cell a merge covers has no text of its own: what is written to it lands in the merge's base.
bool IsCoveredCell(ZOzeVuzuroVize& g, int realCol, int row) {
    const ui::TPoint base = g.BaseCell(realCol, row);
    return base.X != realCol || base.Y != row;
}

// Whether the cell takes a pasted value whole: a plain check box holds only its state.
bool HoldsPastedValue(ZOzeVuzuroVize& g, int realCol, int row, const QString& value) {
    return !IsPlainCheckBox(g, realCol, row) || value == g.CheckTrue || value == g.CheckFalse;
}

}  // namespace

bool TakesBlockCell(ZOzeVuzuroVize& grid, int realCol, int row, const QString& value, bool rowHeader) {
    return grid.TakesTypedText() &&
           (rowHeader || grid.Navigation().AllowClipboardAlways || grid.IsEditable(realCol, row)) &&
           !IsCoveredCell(grid, realCol, row) && HoldsPastedValue(grid, realCol, row, value);
}

// The shown cell that stands for a block's hidden base column takes the paste into the base, as it
// takes an edit: the covered cell's own text there is unseen and stays as it was. Any other cell a
// block covers takes nothing: written, the value would land in the base while the undo step named
// the covered cell, and the base has its own place in what is pasted.
void ZOzeVuzuroVize::SetPastedCell(int col, int row, const QString& value) {
    const int real = EditedRealCol(col, row);
    if (IsCoveredCell(*this, real, row)) return;
    // Pasted where a merged block's base row hides, the text is the user's as a typed one is: the
    // block is cut at the cell that takes it, in one undo step with it, so it shows once the row does.
    TOpenStep step;
    if (GetCellEx(real, row) != value) step = CutForTypedText(real, row);
    // A plain box takes the pasted value as its state, and undo gives the state back.
    if (IsPlainCheckBox(*this, real, row)) {
        if (UndoRedo()) UndoRedo()->RegisterStateChange(real, row, GetUndoValue(real, row), value);
        SetCheckBoxState(real, row, value == CheckTrue);
    } else {
        if (UndoRedo()) UndoRedo()->RegisterChange(real, row, GetCellEx(real, row), value);
        SetCellEx(real, row, value);
    }
    if (real != col) RepaintCell(col, row);
}

void ZOzeVuzuroVize::TextBlockSize(const QString& text, int& cols, int& lines) {
    cols = 0;
    lines = 0;
    for (const auto& [piece, broken] : Pieces(text)) {
        cols = std::max(cols, static_cast<int>(piece.count(QLatin1Char('\t'))) + 1);
        if (broken) ++lines;
    }
}

int ZOzeVuzuroVize::TextToCells(int col, int row, int& rows, int& cols, const QString& text) {
    rows = 0;
    cols = 0;
    FTextFieldsWritten = 0;
    FTextFieldsLeft = text.isEmpty() ? 0 : 1;
    if (col < 0 || row < 0 || !TakesTypedText()) return 0;
    FTextFieldsLeft = 0;
    const bool always = Navigation().AllowClipboardAlways;
    TZvGridUndoRedo* undo = UndoRedo();
    if (undo) undo->StartSequence();
    int n = 0;
    ui::TGridRect changed{col, row, col, row};
    const auto pieces = Pieces(text);
    // Whole rows of a grid of this program begin with its row header (dropped at column 0): the
    // header's fields go into this grid's row header, the rest from its first normal column.
    const int headerFields = TGridDrag::DroppedRowHeaderFields();
    // Text dragged from a grid of this program holds a field for every cell it carried, the last
    // one too when it is empty: left out, a move onto its own rows would keep the source's text
    // there beside the copy the drop wrote.
    const bool everyField = TGridDrag::TextDropInProgress() && TGridDrag::Current()->Source();
    int r = row;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const QString& piece = pieces[p].first;
        const bool broken = pieces[p].second;
        ++rows;
        ImportNotification(FPasteAll ? isImportNewRow : isImportSelRow, r);
        // A drop's rows were made by the drop (`OleInsertRows`): rows inserted here as well pushed
        // a move's own source down, and the move then emptied the rows that took its place.
        if (!piece.isEmpty() && Navigation().ClipboardPasteAction == paInsert &&
            !TGridDrag::TextDropInProgress())
            InsertRows(r, 1, true);
        if (piece.contains(QLatin1Char('\t'))) cols = 1;
        int c = col;
        const QStringList fields = piece.split(QLatin1Char('\t'));
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const bool last = f + 1 == fields.size();
            if (headerFields > 0 && f == headerFields) c = FixedCols();
            // A header field is the row's own label: the row header takes it whether or not its
            // cells are editable; a header field with no header column left has no place.
            const bool rowHeader = f < headerFields;
            if (!last) ++cols;
            QString value = Unquote(fields[f]);
            bool written = false;
            bool place =
                c <= ColCount() && r <= RowCount() && (!last || broken || !fields[f].isEmpty() || everyField);
            // Past the last shown column lie the hidden ones: a field there has no column of its
            // own until the grid grows to it, else it is left out (never written over another).
            const bool hidden = AllColCount() > ColCount();
            if (place && hidden && c == ColCount() && Navigation().AllowClipboardColGrow) SetColCount(c + 1);
            // A field for a cell a merge covers would overwrite the merge's base: it is left out.
            const int target = EditedRealCol(c, r);
            place = place && (c < ColCount() || !hidden) && (!rowHeader || c < FixedCols()) &&
                    (always || rowHeader || IsEditable(target, r)) && !IsCoveredCell(*this, target, r);
            if (place) {
                bool allow = true;
                const bool wide = value.startsWith(QLatin1String("|\\"));
                if (wide) {
                    QString w = DecodeWideCellText(value);
                    if (OnClipboardBeforePasteWideCell) OnClipboardBeforePasteWideCell(this, c, r, w, allow);
                    value = EncodeWideCellText(w);
                } else if (OnClipboardBeforePasteCell) {
                    OnClipboardBeforePasteCell(this, c, r, value, allow);
                }
                if (allow) {
                    // A check box keeps only its state: other text is not taken.
                    written = HoldsPastedValue(*this, target, r, value);
                    if (written) ++FTextFieldsWritten;
                    SetPastedCell(c, r, value);
                    changed.Left = std::min(changed.Left, c);
                    changed.Right = std::max(changed.Right, c);
                    changed.Top = std::min(changed.Top, r);
                    changed.Bottom = std::max(changed.Bottom, r);
                    if (wide && OnClipboardAfterPasteWideCell)
                        OnClipboardAfterPasteWideCell(this, c, r, DecodeWideCellText(value));
                    else if (!wide && OnClipboardAfterPasteCell)
                        OnClipboardAfterPasteCell(this, c, r, value);
                }
            }
            // A field that holds something and was not taken is left out, also one for a fixed
            // cell (a normal column of a grid with fewer fixed columns): the source keeps it.
            if (!written && !fields[f].isEmpty()) ++FTextFieldsLeft;
            ++n;
            if (!last || place) ++c;
            if (Navigation().AllowClipboardColGrow && ColCount() < c) SetColCount(c);
        }
        if (broken && p + 1 < pieces.size()) {
            ++r;
            const int end = FloatingFooter().Visible() && FloatingFooter().FooterStyle() == fsFixedLastRow
                                ? RowCount() - 1
                                : RowCount();
            if (r == end && Navigation().AllowClipboardRowGrow) SetRowCount(RowCount() + 1);
        }
    }
    rows -= 1;
    // A field written just past the last column or row is kept but not shown.
    if (FTextFieldsWritten > 0 && (changed.Right >= ColCount() || changed.Bottom >= RowCount()))
        ++FTextFieldsLeft;
    if (undo) undo->StopSequence();
    MarkPastedRows(FClipTopLeft, changed, FClipLastOp);
    CellsChanged({DisplToRealCol(changed.Left), changed.Top, DisplToRealCol(changed.Right), changed.Bottom});
    return n;
}

int ZOzeVuzuroVize::PasteFromClipboardCore(int col, int row, int& rows, int& cols) {
    ui::TClipboard& clip = ui::Clipboard();
    rows = 0;
    cols = 0;
    if (AllowFmtClipboard() && clip.HasFormat(CF_CELLBLOCK())) {
        const QByteArray block = clip.GetFormat(CF_CELLBLOCK());
        // The header is checked before anything of the grid changes.
        const TGridStreamHeader h = ReadGridStreamHeader(block);
        const bool rowGrow = Navigation().AllowClipboardRowGrow, colGrow = Navigation().AllowClipboardColGrow;
        const bool insert = Navigation().ClipboardPasteAction == paInsert;
        // The block's far corner and the grid it leaves, in 64 bits: a point and a count near
        // 2^31 pass an int.
        const std::int64_t right = static_cast<std::int64_t>(col) + h.ColCount;
        const std::int64_t bottom = static_cast<std::int64_t>(row) + h.RowCount;
        const std::int64_t newCols = colGrow ? std::max<std::int64_t>(ColCount(), right) : ColCount();
        const std::int64_t newRows =
            (rowGrow ? std::max<std::int64_t>(RowCount(), bottom) : RowCount()) + (insert ? h.RowCount : 0);
        const bool grows = newCols > ColCount() || newRows > RowCount();
        if (!FitsGrid(right, bottom) || (grows && !FitsGrid(newCols, newRows)))
            throw rtl::EReadError(QStringLiteral("The block of %1 columns and %2 rows pasted at column %3, "
                                                 "row %4 makes the grid larger than it can hold (%5 cells)")
                                      .arg(h.ColCount)
                                      .arg(h.RowCount)
                                      .arg(col)
                                      .arg(row)
                                      .arg(kMaxGridCells)
                                      .toStdString());
        BeginPaste();
        if (rowGrow || colGrow || insert) {
            if (right >= ColCount() && colGrow) SetColCount(static_cast<int>(right));
            if (bottom >= RowCount() && rowGrow) SetRowCount(static_cast<int>(bottom));
            rows = RowCount();
            cols = ColCount();
            if (insert) InsertRows(row, h.RowCount, true);
        }
        rtl::TMemoryStream ms(std::vector<std::uint8_t>(block.begin(), block.end()));
        // A block, as a drop takes it: its columns count over the shown ones, never into a hidden
        // column, and it never replaces the grid.
        LoadCellBlockFromBinStream(*this, {col, row}, ms, false);
        MarkPastedRows(h.ID == StreamID() ? FClipTopLeft : ui::TPoint{-1, -1},
                       {col, row, col + h.ColCount - 1, row + h.RowCount - 1}, FClipLastOp);
        EndPaste();
        return static_cast<int>(
            std::min<std::int64_t>(static_cast<std::int64_t>(h.ColCount) * h.RowCount, kMaxGridCells));
    }
    if (Navigation().AllowRTFClipboard && clip.HasFormat(CF_RTF())) {
        const QString text = RichTextFromBytes(clip.GetFormat(CF_RTF()));
        if (IsEditable(EditedRealCol(col, row), row)) SetPastedCell(col, row, text);
        rows = 1;
        cols = 1;
        return 0;
    }
    if (clip.HasText()) {
        const QString text = WithLineBreaks(clip.AsText());
        if (!text.isEmpty()) return TextToCells(col, row, rows, cols, text);
    }
    return 0;
}

void ZOzeVuzuroVize::PasteFromClipboard() {
    FPasteAll = true;
    int rows = 0, cols = 0;
    const int c = SaveStartCol(), r = SaveStartRow();
    PasteFromClipboardCore(c, r, rows, cols);
    FPasteAll = false;
    ClipboardPasteDone({c, r, c + cols, r + rows});
    AllCellsChanged();
}

void ZOzeVuzuroVize::PasteSelectionFromClipboard() {
    // The paste and the smart fill after it are one step of the user: one undo takes back both.
    const TUndoStepScope step(UndoRedo());
    SelectionWithMergedCells();
    const ui::TGridRect s = Selection();
    ImportNotification(isImportStart, -1);
    FPasteAll = false;
    int rows = 0, cols = 0;
    const int startCol = (Options() & ui::goRowSelect) ? FixedCols() : s.Left;
    const int n = PasteFromClipboardCore(startCol, s.Top, rows, cols);
    if (!Navigation().AllowSmartClipboard) {
        ClipboardPasteDone({s.Left, s.Top, s.Left + cols, s.Top + rows});
        AllCellsChanged();
        return;
    }
    const int g = (s.Right - s.Left + 1) * (s.Bottom - s.Top + 1);
    if (n >= g) return;
    const bool always = Navigation().AllowClipboardAlways;
    auto displayText = [this](int c, int r) {
        const int real = EditedRealCol(c, r);
        TCellGraphic* cg = GetCellGraphic(real, r);
        if (cg && cg->CellType() == ctCheckBox) return cg->CellBoolean() ? CheckTrue : CheckFalse;
        return GetCellEx(real, r);
    };
    auto offer = [this](int c, int r, QString& v, bool first) {
        bool allow = true;
        if (!first && OnClipboardBeforePasteCell) OnClipboardBeforePasteCell(this, c, r, v, allow);
        return allow;
    };
    // A cell a block covers takes no value (SetPastedCell): it is no cell of the fill, and the
    // events name only cells written.
    auto covered = [this](int c, int r) { return IsCoveredCell(*this, EditedRealCol(c, r), r); };
    BeginPaste();
    if (n == 1 && g > 1) {
        QString value = displayText(s.Left, s.Top);
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r) {
                if ((!always && !IsEditable(EditedRealCol(c, r), r)) || covered(c, r)) continue;
                const bool first = c == s.Left && r == s.Top;
                if (offer(c, r, value, first)) SetPastedCell(c, r, value);
                MarkPastedRows(FClipTopLeft, {c, r, c, r}, FClipLastOp);
                if (!first && OnClipboardAfterPasteCell) OnClipboardAfterPasteCell(this, c, r, value);
            }
        EndPaste();
    } else if (n > 1 && (s.Left == s.Right || s.Top == s.Bottom)) {
        const bool column = s.Left == s.Right;
        std::vector<ui::TPoint> cells;
        if (column)
            for (int r = s.Top; r <= s.Bottom; ++r) cells.push_back({s.Left, r});
        else
            for (int c = s.Left; c <= s.Right; ++c) cells.push_back({c, s.Top});
        const QString v1 = displayText(s.Left, s.Top);
        const QString v2 = column ? displayText(s.Left, s.Top + 1) : displayText(s.Left + 1, s.Top);
        const rtl::FormatSettings& fs = ui::AppFormatSettings();
        // One step of a series: the value for the cell, or false when the series ends.
        std::function<bool(int, QString&)> next;
        bool series = true, reportUnwritten = false;
        rtl::TDateTime t1 = 0, t2 = 0;
        double f1 = 0, f2 = 0;
        std::int32_t i1 = 0, i2 = 0;
        const QChar ts = fs.TimeSeparator, ds = fs.DateSeparator, dec = fs.DecimalSeparator;
        auto dateLike = [&](const QString& v) { return LooksLikeDate(v, fs) || v.contains(ts); };
        if (dateLike(v1) && dateLike(v2) && TextToDateTime(v1, t1, fs) && TextToDateTime(v2, t2, fs)) {
            const rtl::DateParts d1 = rtl::DecodeDate(t1), d2 = rtl::DecodeDate(t2);
            const auto years = static_cast<std::int16_t>(d2.year - d1.year);
            const auto months = static_cast<std::int16_t>(d2.month - d1.month);
            const auto days = static_cast<std::int16_t>(d2.day - d1.day);
            const bool timeOnly = !v1.contains(ds);
            rtl::TDateTime t = t1;
            reportUnwritten = true;
            next = [=, &fs](int, QString& v) mutable {
                v = QString::fromStdString(timeOnly ? rtl::TimeToStr(t, fs) : rtl::DateToStr(t, fs));
                t = IncrementDate(years, months, days, t, t2 - t1);
                return true;
            };
        } else if ((v1.contains(dec) || v2.contains(dec)) &&
                   rtl::TryStrToFloat(v1.trimmed().toStdString(), f1, fs) &&
                   rtl::TryStrToFloat(v2.trimmed().toStdString(), f2, fs)) {
            double f = f1;
            const std::u16string format = FloatFormat.toStdU16String();
            next = [=, &fs](int, QString& v) mutable {
                v = QString::fromStdU16String(rtl::Format(format, {f}, fs));
                f += f2 - f1;
                return true;
            };
        } else if (rtl::TryStrToInt(v1.trimmed().toStdString(), i1) &&
                   rtl::TryStrToInt(v2.trimmed().toStdString(), i2)) {
            std::int64_t i = i1;
            next = [=](int, QString& v) mutable {
                v = QString::number(i);
                i += static_cast<std::int64_t>(i2) - i1;
                return true;
            };
        } else {
            series = false;
        }
        if (series) {
            try {
                for (std::size_t k = 0; k < cells.size(); ++k) {
                    const ui::TPoint p = cells[k];
                    QString v;
                    next(static_cast<int>(k), v);
                    if (!IsEditable(EditedRealCol(p.X, p.Y), p.Y) || covered(p.X, p.Y)) continue;
                    const bool first = k == 0;
                    const bool written = offer(p.X, p.Y, v, first);
                    if (written) SetPastedCell(p.X, p.Y, v);
                    if (!written && !reportUnwritten) continue;
                    MarkPastedRows(FClipTopLeft, {p.X, p.Y, p.X, p.Y}, FClipLastOp);
                    if (!first && OnClipboardAfterPasteCell) OnClipboardAfterPasteCell(this, p.X, p.Y, v);
                }
            } catch (const rtl::Exception&) {
                // A value that does not convert ends the series where it is.
            }
            EndPaste();
            CellsChanged({DisplToRealCol(s.Left), s.Top, DisplToRealCol(s.Right), s.Bottom});
            return;
        }
        // The block repeats with its own size: the lines (or fields) that held something.
        const auto pieces = Pieces(WithLineBreaks(ui::Clipboard().AsText()));
        int m = column ? static_cast<int>(pieces.size()) - (pieces.back().first.isEmpty() ? 1 : 0)
                       : static_cast<int>(pieces.front().first.split(QLatin1Char('\t')).size());
        if (AllowFmtClipboard() && ui::Clipboard().HasFormat(CF_CELLBLOCK())) {
            const TGridStreamHeader h = ReadGridStreamHeader(ui::Clipboard().GetFormat(CF_CELLBLOCK()));
            m = column ? h.RowCount : h.ColCount;
        }
        if (m >= 1) {
            if (column) {
                for (int r = s.Top + m; r <= s.Bottom; ++r)
                    if (IsEditable(EditedRealCol(s.Left, r), r))
                        SetPastedCell(s.Left, r, displayText(s.Left, r - m));
                MarkPastedRows({s.Left, s.Top}, {s.Left, s.Top + m, s.Left, s.Bottom}, coCopy);
            } else {
                for (int c = s.Left + m; c <= s.Right; ++c)
                    if (IsEditable(EditedRealCol(c, s.Top), s.Top))
                        SetPastedCell(c, s.Top, displayText(c - m, s.Top));
                MarkPastedRows({s.Left, s.Top}, {s.Left + m, s.Top, s.Right, s.Top}, coCopy);
            }
        }
        EndPaste();
    } else if (s.Left < s.Right && s.Top < s.Bottom) {
        EndPaste();
        if (rows == 1) {
            for (int r = s.Top + 1; r <= s.Bottom; ++r) {
                SetRow(r);
                int rr = 0, cc = 0;
                PasteFromClipboardCore(s.Left, r, rr, cc);
            }
        } else if (cols == 1) {
            for (int c = s.Left + 1; c <= s.Right; ++c) {
                SetCol(c);
                int rr = 0, cc = 0;
                PasteFromClipboardCore(c, s.Top, rr, cc);
            }
        }
        SetSelection(s);
    } else {
        EndPaste();
    }
    ImportNotification(isImportDone, -1);
    CellsChanged({DisplToRealCol(s.Left), s.Top, DisplToRealCol(s.Right), s.Bottom});
    ClipboardPasteDone(s);
    AllCellsChanged();
}

void ZOzeVuzuroVize::SetSelectionAsText(const QString& value) {
    const ui::TGridRect s = Selection();
    int r = s.Top;
    ui::TGridRect written{s.Left, s.Top, s.Left, s.Top};
    const auto pieces = Pieces(value);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        int c = s.Left;
        for (const QString& field : pieces[p].first.split(QLatin1Char('\t'))) {
            QString v = Unquote(field);
            if (v.startsWith(QLatin1String("|\\"))) v = EncodeWideCellText(DecodeWideCellText(v));
            if (c <= ColCount() && r <= RowCount()) {
                SetGridCell(DisplToRealCol(c), r, v);
                written.Right = std::max(written.Right, c);
                written.Bottom = std::max(written.Bottom, r);
            }
            ++c;
            if (ColCount() < c) SetColCount(c);
        }
        if (pieces[p].second && p + 1 < pieces.size()) {
            ++r;
            const int end = FloatingFooter().Visible() && FloatingFooter().FooterStyle() == fsFixedLastRow
                                ? RowCount() - 1
                                : RowCount();
            if (r == end) SetRowCount(RowCount() + 1);
        }
    }
    CellsChanged({DisplToRealCol(written.Left), written.Top, DisplToRealCol(written.Right), written.Bottom});
}

}  // namespace grid
