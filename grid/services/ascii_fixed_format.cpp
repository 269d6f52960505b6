// ASCII and fixed-width text: the grid as a column-aligned table for people, each
// column as wide as its longest text line, cells aligned as on screen, multi-line cells continued
// under their column; and fixed-width records written and read at character positions.
//
// A column is as wide as its longest line, however long (the widths were kept modulo 256, so a
// long text misaligned the table). Every kind of line break (CR LF, CR, LF) splits a text's
// lines. A fixed-width record stays one line: a line break in a field is written as a blank. The
// positions of a fixed-width load are checked before the grid changes.
#include <algorithm>
#include <set>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/services/exit_guard.h"
#include "grid/services/text_files.h"
#include "grid/support/cell_text.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"

namespace grid {

namespace {

// The lines of a text, split at CR LF, CR and LF.
QStringList TextLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

bool HasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// The longest line of a column (real index) over every row of the grid; with Multilinecells off
// only each text's first line counts.
int MaxColumnTextLength(ZOzeVuzuroVize& g, int realCol) {
    qsizetype longest = 0;
    for (int r = 0; r < g.RowCount(); ++r) {
        const QString text = g.SaveCell(realCol, r);
        if (!HasLineBreak(text)) {
            longest = std::max(longest, text.size());
            continue;
        }
        const QStringList lines = TextLines(text);
        if (!g.Multilinecells) {
            longest = std::max(longest, lines.first().size());
            continue;
        }
        for (const QString& line : lines) longest = std::max(longest, line.size());
    }
    return static_cast<int>(longest);
}

// A text aligned in a column of width w: right-aligned texts get leading blanks up to w, centred
// ones a blank on each side until they reach w (one more than w at most).
QString AlignText(const QString& text, int w, TAlignment ha) {
    QString s = text;
    if (ha == ui::taRightJustify) {
        if (s.size() < w) s = QString(w - s.size(), u' ') + s;
    } else if (ha == ui::taCenter) {
        while (s.size() < w) s = u' ' + s + u' ';
    }
    return s;
}

void WriteASCII(ZOzeVuzuroVize& g, const QString& fileName, bool unicode, bool append) {
    THourGlass hourGlass;
    QStringList existing;
    if (append && IsExistingFile(fileName)) existing = ReadTextFileLines(fileName);
    TTextFileWriter out(fileName, unicode ? g.FileEncoding() : os::TEncoding::ANSI());
    for (const QString& line : existing) out.WriteLine(line);

    const bool realCols = g.SaveHiddenCells;
    const int h = realCols ? g.NumHiddenColumns() : 0;
    const int firstCol = g.SaveFixedCells || g.SaveFixedCols ? 0 : g.FixedCols();
    const int firstRow = g.SaveFixedCells || g.SaveFixedRows ? 0 : g.FixedRows();
    std::vector<int> columns;  // the exported columns' real indexes
    for (int c = firstCol; c < g.ColCount() + h; ++c) columns.push_back(realCols ? c : g.DisplToRealCol(c));

    // The whole table is written also when a cell hook raises; the error passes on afterwards.
    std::exception_ptr failure;
    try {
        std::vector<int> widths;
        for (const int r : columns) widths.push_back(MaxColumnTextLength(g, r));
        g.ExportNotification(esExportStart, firstRow);
        for (int row = firstRow; row < g.RowCount(); ++row) {
            g.ExportNotification(esExportNextRow, row);
            QString main;
            QStringList continuation;
            int start = 0;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const int r = columns[k], w = widths[k];
                const auto ha = static_cast<TAlignment>(g.CalcCellAlignment(r, row) & 0xFF);
                const QStringList lines = TextLines(g.SaveCell(r, row));
                if (g.Multilinecells) {
                    for (qsizetype part = 1; part < lines.size(); ++part) {
                        while (continuation.size() < part) continuation << QString();
                        QString& line = continuation[part - 1];
                        if (line.size() < start) line += QString(start - line.size(), u' ');
                        line += AlignText(lines[part], w, ha);
                    }
                }
                const QString first = AlignText(lines.first(), w, ha);
                main += first;
                if (first.size() <= w) main += QString(w - first.size() + 1, u' ');
                start += w + 1;
            }
            out.WriteLine(main);
            for (const QString& line : continuation) out.WriteLine(line);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    g.ExportNotification(esExportDone, -1);
    out.Commit();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void ZOzeVuzuroVize::SaveToASCII(const QString& fileName, bool unicode) {
    WriteASCII(*this, fileName, unicode, false);
}

void ZOzeVuzuroVize::AppendToASCII(const QString& fileName, bool unicode) {
    WriteASCII(*this, fileName, unicode, true);
}

void ZOzeVuzuroVize::SaveToFixed(const QString& fileName, TIntList& positions) {
    std::unique_ptr<TTextFileWriter> file;
    try {
        file = std::make_unique<TTextFileWriter>(fileName, os::TEncoding::ANSI());
    } catch (const rtl::EStreamError&) {
        throw VEvuDiraVeduz(("Cannot Create file " + fileName).toStdString());
    }
    const bool realCols = SaveHiddenCells;
    const int h = realCols ? NumHiddenColumns() : 0;
    std::vector<int> columns;
    for (int c = SaveStartCol(); c <= SaveEndCol() + h; ++c)
        columns.push_back(realCols ? c : DisplToRealCol(c));
    for (std::size_t k = static_cast<std::size_t>(positions.Count()); k < columns.size(); ++k)
        positions.Add(MaxColumnTextLength(*this, columns[k]) + 1);

    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        QString line;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int w = std::max(0, positions.Items(static_cast<int>(k)));
            // A record stays one line: each line break of a field is a blank.
            QString text = TextLines(SaveCell(columns[k], r)).join(u' ');
            if (text.size() > w)
                text.truncate(w);
            else
                text += QString(w - text.size(), u' ');
            line += text;
        }
        file->WriteLine(line);
    }
    ExportNotification(esExportDone, -1);
    file->Commit();
}

void ZOzeVuzuroVize::LoadFromFixed(const QString& fileName, TIntList& positions, bool doTrim, int maxRows) {
    // The positions are checked before anything changes.
    if (positions.Count() < 2)
        throw VEvuDiraVeduz("Fixed-width positions: at least two are needed, " +
                            std::to_string(positions.Count()) + " given");
    std::set<int> seen;
    for (const int p : positions.Values()) {
        if (p < 1) throw VEvuDiraVeduz("Fixed-width positions start at 1: " + std::to_string(p) + " given");
        if (!seen.insert(p).second)
            throw VEvuDiraVeduz("Fixed-width position " + std::to_string(p) + " is repeated");
    }
    // The file is read twice, line by line, and never held whole: first to count the lines, so
    // the grid they make is known before it changes, then to load them (holding every line while
    // the grid grew cost more memory than the grid itself).
    qsizetype kept = 0;
    try {
        ReadTextFileLines(fileName, [&kept, maxRows](QString&) { return ++kept < maxRows || maxRows < 0; });
    } catch (const rtl::EStreamError&) {
        throw VEvuDiraVeduz(("File " + fileName + " not found").toStdString());
    }
    if (maxRows >= 0) kept = std::min<qsizetype>(kept, maxRows);
    const std::int64_t cols = std::int64_t{SaveStartCol()} + positions.Count() - 1;
    const std::int64_t rows = std::max<std::int64_t>(RowCount(), std::int64_t{SaveStartRow()} + kept);
    if (positions.Count() - 1 > kMaxFileColumns)
        throw VEvuDiraVeduz(std::to_string(positions.Count() - 1) +
                            " fixed-width fields; a grid takes at most " + std::to_string(kMaxFileColumns) +
                            " columns");
    if (!FitsGrid(cols, rows)) throw VEvuDiraVeduz(TooManyCells(cols, rows));
    std::vector<int> sorted = positions.Values();
    std::sort(sorted.begin(), sorted.end());
    positions.Clear();
    for (const int p : sorted) positions.Insert(positions.Count(), p);

    SetColCount(static_cast<int>(cols));
    // The rows at once: growing them a line at a time costs a pass over every row each.
    if (rows > RowCount()) SetRowCount(static_cast<int>(rows));
    const bool realCols = SaveHiddenCells;
    int row = SaveStartRow();
    qsizetype k = 0;
    if (kept > 0) {
        try {
            ReadTextFileLines(fileName, [&](QString& line) {
                int column = SaveStartCol();
                for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
                    QString field = line.mid(sorted[i] - 1, sorted[i + 1] - sorted[i]);
                    if (doTrim) field = TrimBlanksAndControls(field);
                    LoadCell(realCols ? column : DisplToRealCol(column), row, field);
                    ++column;
                }
                const bool more = ++k < kept;
                if (more && row + 1 >= RowCount()) SetRowCount(row + 2);
                ++row;
                return more;
            });
        } catch (const rtl::EStreamError&) {
            throw VEvuDiraVeduz(("File " + fileName + " not found").toStdString());
        }
    }
    CellsChanged(ui::TRect{0, 0, ColCount(), RowCount()});
    AllCellsChanged();
}

}  // namespace grid
