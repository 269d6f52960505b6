// Own text file and text stream formats: the grid's cell texts and column widths as
// lines "C,R", "cw i,w" and "c,r,text", a multi-line text kept on one line by control characters;
// and CellToReal, the numeric reading of a cell.
//
// Column numbers in the file are shown columns, or real columns (hidden ones in place) when
// SaveHiddenCells is on; rows are rows. Every line break of a cell text is written as CR LF before
// the mapping CR -> #9, LF -> #8, #0 -> #1, so no break reaches the file raw. Header counts and
// widths are checked before the grid changes: a negative or absurd one is a corrupt file.
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/services/text_files.h"
#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"

namespace grid {

namespace {

// The largest row count and width a file may ask for: 2^24 rows (with kMaxFileColumns columns)
// and a column 65,535 pixels wide. Anything beyond is a damaged file, not a grid.
constexpr std::int64_t kMaxFileRows = 16777216;
constexpr std::int64_t kMaxColumnWidth = 65535;

const QString kCorruptFile = QStringLiteral("File contains no data or corrupt file ");

// Every line break (CR LF, CR, LF) as CR LF, then mapped to control characters, so the text fits
// on one line; a text without a break is kept as it is.
QString CellTextToLine(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n')) return text;
    QString normal;
    normal.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            normal += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            normal += QStringLiteral("\r\n");
        } else {
            normal += c;
        }
    }
    return LineBreaksToControlChars(normal);
}

// A number read leniently: an optional minus, then the leading digits; no digits read as 0.
// negative tells a minus followed by digits; tooLarge more digits than fit below 2^31.
struct TLenientNumber {
    std::int64_t Value = 0;
    bool Negative = false;
    bool TooLarge = false;
};

TLenientNumber ReadLenient(const QString& text) {
    TLenientNumber n;
    qsizetype i = 0;
    const bool minus = i < text.size() && text[i] == u'-';
    if (minus) ++i;
    qsizetype digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        if (n.Value > std::numeric_limits<std::int32_t>::max()) {
            n.TooLarge = true;
            continue;
        }
        n.Value = n.Value * 10 + (text[i].unicode() - u'0');
    }
    if (n.Value > std::numeric_limits<std::int32_t>::max()) n.TooLarge = true;
    if (minus && digits > 0 && n.Value != 0) n.Negative = true;
    if (n.Negative) n.Value = -n.Value;
    return n;
}

// The text before the first comma (removed with its comma) / the rest; a text without a comma
// gives an empty part and stays as it is.
QString CutBeforeComma(QString& text) {
    return CutTextBefore(text, QStringLiteral(","));
}

// The width of a column as the file numbers it (real when hidden cells are saved).
int FileColWidth(ZOzeVuzuroVize& g, int fileCol, bool realCols) {
    if (!realCols) return g.ColWidths(fileCol);
    if (g.IsHiddenColumn(fileCol)) return g.AllColWidth(fileCol);
    return g.ColWidths(g.RealToDisplCol(fileCol));
}

void SetFileColWidth(ZOzeVuzuroVize& g, int fileCol, int width, bool realCols) {
    if (!realCols) {
        g.SetColWidths(fileCol, width);
        return;
    }
    if (g.IsHiddenColumn(fileCol))
        g.SetAllColWidths(fileCol, width);
    else
        g.SetColWidths(g.RealToDisplCol(fileCol), width);
}

// The real column of a column as the file numbers it.
int FileColToReal(ZOzeVuzuroVize& g, int fileCol, bool realCols) {
    return realCols ? fileCol : g.DisplToRealCol(fileCol);
}

// ---- the text stream's lines: UTF-16 LE units, each line ended by the units 13 and 10 ----------

void WriteStreamLine(rtl::TStream& stream, QString line) {
    line += QStringLiteral("\r\n");
    QByteArray bytes(line.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t u = line[i].unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

// The lines of the stream's rest, each with the byte offset after it (from the start position).
struct TStreamLine {
    QString Text;
    std::int64_t Start = 0;  // byte offset of the line
};

std::vector<TStreamLine> ReadStreamLines(const std::vector<std::uint8_t>& bytes) {
    std::vector<TStreamLine> lines;
    const std::size_t units = bytes.size() / 2;
    std::size_t i = 0;
    while (i < units) {
        TStreamLine line;
        line.Start = static_cast<std::int64_t>(2 * i);
        const std::size_t from = i;
        while (i < units && (bytes[2 * i] | bytes[2 * i + 1] << 8) != 13) ++i;
        line.Text.resize(static_cast<qsizetype>(i - from));
        for (std::size_t k = from; k < i; ++k)
            line.Text[static_cast<qsizetype>(k - from)] =
                QChar(static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8));
        if (i < units) i += 2;  // the unit 13 and the one after it
        lines.push_back(std::move(line));
    }
    return lines;
}

int StrictInt(const QString& text) {
    return rtl::StrToInt(text.toStdString());
}

}  // namespace

const os::TEncoding& ZOzeVuzuroVize::FileEncoding() const {
    return Encoding ? *Encoding : os::TEncoding::UTF8();
}

// ---- the own text file --------------------------------------------------------------------------

void ZOzeVuzuroVize::SaveToFile(const QString& fileName, bool unicode) {
    const bool realCols = SaveHiddenCells;
    const int h = realCols ? NumHiddenColumns() : 0;
    TTextFileWriter out(fileName, unicode ? os::TEncoding::Unicode() : os::TEncoding::ANSI());
    out.WriteLine(QString::number(SaveColCount() + h) + u',' + QString::number(SaveRowCount()));
    for (int i = SaveStartCol(); i <= SaveEndCol() + h; ++i)
        out.WriteLine(QStringLiteral("cw ") + QString::number(i) + u',' +
                      QString::number(FileColWidth(*this, i, realCols)));
    TFileProgress progress(OnFileProgress, this);
    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        for (int c = SaveStartCol(); c <= SaveEndCol() + h; ++c) {
            const QString text = SaveCell(FileColToReal(*this, c, realCols), r);
            if (text.isEmpty()) continue;
            out.WriteLine(QString::number(c) + u',' + QString::number(r) + u',' + CellTextToLine(text));
        }
        progress.Report(r - SaveStartRow(), SaveRowCount() - 1);
    }
    ExportNotification(esExportDone, -1);
    out.Commit();
}

void ZOzeVuzuroVize::LoadFromFile(const QString& fileName) {
    const QStringList lines = ReadTextFileLines(fileName);
    const bool realCols = SaveHiddenCells;
    const int colOffset = SaveFixedCells || SaveFixedCols ? 0 : FixedCols();
    const int rowOffset = SaveFixedCells || SaveFixedRows ? 0 : FixedRows();
    const auto corrupt = [&] { throw VEvuDiraVeduz((kCorruptFile + fileName).toStdString()); };

    // The header and every width are checked before anything changes.
    const QString first = lines.isEmpty() ? QString() : lines.first();
    const qsizetype comma = first.indexOf(u',');
    const TLenientNumber cols = ReadLenient(comma < 0 ? first : first.left(comma));
    const TLenientNumber rows = ReadLenient(comma < 0 ? QString() : first.mid(comma + 1));
    if (cols.Negative || rows.Negative || cols.TooLarge || rows.TooLarge || cols.Value > kMaxFileColumns ||
        rows.Value > kMaxFileRows)
        corrupt();
    if (colOffset + cols.Value == 0 || rowOffset + rows.Value == 0) corrupt();
    if (!FitsGrid(colOffset + cols.Value, rowOffset + rows.Value))
        throw VEvuDiraVeduz((kCorruptFile + fileName).toStdString() + ": " +
                            TooManyCells(cols.Value, rows.Value));
    for (qsizetype k = 1; k < lines.size(); ++k) {
        if (!lines[k].startsWith(QStringLiteral("cw")) || !lines[k].contains(u',')) continue;
        QString w = lines[k].mid(3);
        CutBeforeComma(w);
        const TLenientNumber width = ReadLenient(w.left(255));
        if (width.Negative || width.TooLarge || width.Value > kMaxColumnWidth) corrupt();
    }

    if (!first.isEmpty()) {
        SetColCount(colOffset + static_cast<int>(cols.Value));
        SetRowCount(rowOffset + static_cast<int>(rows.Value));
    }
    TFileProgress progress(OnFileProgress, this);
    for (qsizetype k = 1; k < lines.size(); ++k) {
        QString line = lines[k];
        if (line.isEmpty()) continue;
        if (line.startsWith(QStringLiteral("cw"))) {
            if (!line.contains(u',')) continue;  // a width line without its comma says nothing
            QString w = line.mid(3);
            const TLenientNumber index = ReadLenient(CutBeforeComma(w));
            const TLenientNumber width = ReadLenient(w.left(255));
            const int count = realCols ? AllColCount() : ColCount();
            if (!index.Negative && !index.TooLarge && index.Value < count)
                SetFileColWidth(*this, static_cast<int>(index.Value), static_cast<int>(width.Value),
                                realCols);
            continue;
        }
        const TLenientNumber col = ReadLenient(CutBeforeComma(line));
        const TLenientNumber row = ReadLenient(CutBeforeComma(line));
        const int count = realCols ? AllColCount() : ColCount();
        if (col.Negative || row.Negative || col.TooLarge || row.TooLarge || col.Value >= count ||
            row.Value >= RowCount())
            continue;
        LoadCell(FileColToReal(*this, static_cast<int>(col.Value), realCols), static_cast<int>(row.Value),
                 ControlCharsToLineBreaks(line, Multilinecells));
        if (progress.Report(static_cast<double>(row.Value), RowCount() - 1)) ui::ProcessMessages();
    }
    CellsChanged(ui::TRect{0, 0, ColCount(), RowCount()});
    AllCellsChanged();
}

// ---- the text stream ------------------------------------------------------------------------------

void ZOzeVuzuroVize::SaveToStream(rtl::TStream& stream) {
    WriteStreamLine(stream, QString::number(SaveColCount()) + u',' + QString::number(SaveRowCount()));
    for (int i = 0; i < ColCount(); ++i)
        WriteStreamLine(stream,
                        QStringLiteral("cw ") + QString::number(i) + u',' + QString::number(ColWidths(i)));
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        for (int c = SaveStartCol(); c <= SaveEndCol(); ++c) {
            const QString text = SaveCell(DisplToRealCol(c), r);
            if (text.isEmpty()) continue;
            WriteStreamLine(stream, QString::number(c - SaveStartCol()) + u',' +
                                        QString::number(r - SaveStartRow()) + u',' + CellTextToLine(text));
        }
    }
}

void ZOzeVuzuroVize::LoadFromStream(rtl::TStream& stream) {
    const std::int64_t start = stream.Position();
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    const std::vector<TStreamLine> lines = ReadStreamLines(bytes);
    const auto corrupt = [] { throw VEvuDiraVeduz("Stream contains corrupt data"); };

    // The lines this format owns end before the first line that is neither a width nor a cell
    // line; the stream is left there. Everything is read and checked before the grid changes.
    struct TWidth {
        int Index, Width;
    };
    struct TCell {
        int Col, Row;
        QString Text;
    };
    std::vector<TWidth> widths;
    std::vector<TCell> cells;
    std::int64_t stop = static_cast<std::int64_t>(bytes.size() / 2 * 2);
    int newCols = ColCount(), newRows = RowCount();
    const bool hasHeader = !lines.empty() && !lines.front().Text.isEmpty();
    if (hasHeader) {
        QString rest = lines.front().Text;
        const int cols = StrictInt(CutBeforeComma(rest));
        const int rows = StrictInt(rest);
        if (cols < 0 || rows < 0 || cols > kMaxFileColumns || rows > kMaxFileRows) corrupt();
        newCols = cols + SaveStartCol();
        newRows = rows + SaveStartRow();
        if (!FitsGrid(newCols, newRows))
            throw VEvuDiraVeduz("Stream contains corrupt data: " + TooManyCells(cols, rows));
    }
    for (std::size_t k = lines.empty() ? 0 : 1; k < lines.size(); ++k) {
        QString line = lines[k].Text;
        if (line.startsWith(QStringLiteral("cw"))) {
            line.remove(0, 3);
            const int index = StrictInt(CutBeforeComma(line));
            const int width = StrictInt(line);
            if (index < 0 || index >= std::max(1, newCols))
                throw ui::EInvalidGridOperation(ui::GridIndexErrorText);
            if (width < 0 || width > kMaxColumnWidth) corrupt();
            widths.push_back({index, width});
            continue;
        }
        const qsizetype first = line.indexOf(u',');
        const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
        if (second < 0) {
            stop = lines[k].Start;
            break;
        }
        const int col = StrictInt(line.left(first));
        const int row = StrictInt(line.mid(first + 1, second - first - 1));
        cells.push_back({col, row, line.mid(second + 1)});
    }
    stream.SetPosition(start + stop);

    if (hasHeader) {
        SetColCount(newCols);
        SetRowCount(newRows);
    }
    for (const TWidth& w : widths)
        if (w.Index < ColCount()) SetColWidths(w.Index, w.Width);
    for (const TCell& cell : cells) {
        const std::int64_t c = std::int64_t(cell.Col) + SaveStartCol(),
                           r = std::int64_t(cell.Row) + SaveStartRow();
        if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) continue;
        LoadCell(DisplToRealCol(static_cast<int>(c)), static_cast<int>(r),
                 ControlCharsToLineBreaks(cell.Text, Multilinecells));
    }
    CellsChanged(ui::TRect{0, 0, ColCount(), RowCount()});
    AllCellsChanged();
}

// ---- CellToReal -------------------------------------------------------------------------------------

double ZOzeVuzuroVize::CellToReal(int col, int row) {
    const QString text = GetCellEx(col, row);
    if (text.isEmpty()) return 0;
    const std::string number = ExtractNumericText(text, ui::AppFormatSettings()).toStdString();
    double value = 0;
    if (rtl::TryStrToFloat(number, value, rtl::FormatSettings::Invariant())) return value;
    // Where the conversion stops, 1-based, as the run-time's Val reports it.
    const char* begin = number.c_str();
    char* end = nullptr;
    std::strtod(begin, &end);
    const long position = static_cast<long>(end - begin) + 1;
    throw VEvuDiraVeduz("Error at position: " + std::to_string(position) + " in Cell [" +
                        std::to_string(col) + ", " + std::to_string(row) + "].");
}

}  // namespace grid
