// CSV reader and writer: delimiter-separated text, quoted as needed; the reader joins
// the lines of a record while a quoted field is open, guesses the delimiter when none is set,
// strips the quotes and grows the grid as rows and columns arrive.
//
// Every line break in a field is quoted: CR LF, a lone CR and a lone LF alike (a bare LF used to
// go out unquoted and split its record). A quoted field of any number of lines is joined again:
// the reader walks each record's fields as its field reader will and takes the next line while a
// quoted field is still open at the end of one.
#include <algorithm>
#include <optional>

#include "grid/core/string_grid.h"
#include "grid/services/text_files.h"
#include "grid/support/cell_text.h"

namespace grid {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kVT = u'\v';

bool HasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// Each line break (CR LF, CR or LF) replaced by with.
QString ReplaceLineBreaks(const QString& s, const QString& with) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r') {
            out += with;
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += with;
        } else {
            out += c;
        }
    }
    return out;
}

// One field as the writer writes it.
QString CSVField(const QString& text, QChar d, const ZOzeVuzuroVize& g) {
    // Most fields need nothing: no quote, delimiter or line break, not empty, no quoting asked for.
    if (!g.AlwaysQuotes && !text.isEmpty()) {
        bool plain = true;
        for (const QChar c : text)
            if (c == kQuote || c == d || c == u'\r' || c == u'\n') {
                plain = false;
                break;
            }
        if (plain) return text;
    }
    QString f = DoubleQuoteChars(text);
    bool quoted = false;
    if (g.AlwaysQuotes || (!f.contains(d) && f.contains(kQuote))) {
        f = kQuote + f + kQuote;
        quoted = true;
    }
    if (f.isEmpty()) {
        if (g.JavaCSV)
            f = QStringLiteral("^");
        else if (g.QuoteEmptyCells)
            f = QStringLiteral("\"\"");
    }
    if (f.contains(d) || HasLineBreak(f)) {
        if (g.JavaCSV)
            f = ReplaceLineBreaks(f, QStringLiteral("~"));
        else if (quoted)
            f = ReplaceLineBreaks(f, QStringLiteral("\n"));
        else
            f = kQuote + ReplaceLineBreaks(f, QString(QChar(kVT))) + kQuote;
    }
    return f;
}

void WriteCSV(ZOzeVuzuroVize& g, const QString& fileName, bool unicode, bool append) {
    const QChar d = g.Delimiter != u'\0' ? QChar(g.Delimiter) : QChar(u',');
    const bool realCols = g.SaveHiddenCells;
    const int h = realCols ? g.NumHiddenColumns() : 0;
    QStringList existing;
    if (append) existing = ReadTextFileLines(fileName);
    TTextFileWriter out(fileName, unicode ? g.FileEncoding() : os::TEncoding::ANSI());
    for (const QString& line : existing) out.WriteLine(line);
    TFileProgress progress(g.OnFileProgress, &g);
    g.ExportNotification(esExportStart, g.SaveStartRow());
    QString line;
    for (int r = g.SaveStartRow(); r <= g.SaveEndRow(); ++r) {
        g.ExportNotification(esExportNextRow, r);
        line.clear();
        for (int c = g.SaveStartCol(); c <= g.SaveEndCol() + h; ++c) {
            if (c > g.SaveStartCol()) line += d;
            line += CSVField(g.SaveCell(realCols ? c : g.DisplToRealCol(c), r), d, g);
        }
        out.WriteLine(line);
        progress.Report(r, g.RowCount() - 1);
    }
    g.ExportNotification(esExportDone, -1);
    out.Commit();
}

// ---- reading ----------------------------------------------------------------------------------------

// Walks the fields of a record line by line as the field reader will, to tell whether a quoted
// field is still open where a line ends. A quote opens a quoted field only at a field's start
// (after blanks); in it, a run of quotes of odd length closes it, an even run is quotes in the
// text.
class TRecordScanner {
public:
    explicit TRecordScanner(std::optional<QChar> delimiter) : FDelimiter(delimiter) {}
    void Reset() { FState = sFieldStart; }
    void Feed(const QString& text) {
        for (const QChar c : text) Step(c);
    }
    bool QuoteOpen() const { return FState == sQuoted || (FState == sQuoteRun && FRun % 2 == 0); }

private:
    enum TState { sFieldStart, sUnquoted, sQuoted, sQuoteRun, sAfterQuoted };
    bool IsDelimiter(QChar c) const { return FDelimiter && c == *FDelimiter; }
    void Step(QChar c) {
        switch (FState) {
            case sFieldStart:
                if (c == kQuote)
                    FState = sQuoted;
                else if (IsDelimiter(c) || c == u' ')
                    FState = sFieldStart;
                else
                    FState = sUnquoted;
                break;
            case sUnquoted:
                if (IsDelimiter(c)) FState = sFieldStart;
                break;
            case sQuoted:
                if (c == kQuote) {
                    FState = sQuoteRun;
                    FRun = 1;
                }
                break;
            case sQuoteRun:
                if (c == kQuote) {
                    ++FRun;
                } else if (FRun % 2 == 1) {
                    FState = sAfterQuoted;
                    Step(c);
                } else {
                    FState = sQuoted;
                }
                break;
            case sAfterQuoted:
                if (IsDelimiter(c)) FState = sFieldStart;
                break;
        }
    }
    std::optional<QChar> FDelimiter;
    TState FState = sFieldStart;
    int FRun = 0;
};

// The records of the lines: a line is joined to the one before (with CR LF between) while a
// quoted field of that record is open. A record is held to the length of a line, so a quote left
// open does not gather the rest of the file into one field.
QStringList JoinRecords(const QStringList& lines, std::optional<QChar> delimiter) {
    QStringList records;
    records.reserve(lines.size());
    TRecordScanner scanner(delimiter);
    bool open = false;
    qsizetype firstLine = 0;  // of the record being read, from 0
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        if (open) {
            QString& record = records.last();
            if (record.size() + kCRLF.size() + line.size() > kMaxTextLineLength)
                throw VEvuDiraVeduz("The record starting on line " + std::to_string(firstLine + 1) +
                                    " is longer than " + std::to_string(kMaxTextLineLength) +
                                    " characters (a quoted field left open?)");
            record += kCRLF;
            record += line;
            scanner.Feed(kCRLF);
        } else {
            records << line;
            scanner.Reset();
            firstLine = k;
        }
        scanner.Feed(line);
        open = scanner.QuoteOpen();
    }
    return records;
}

// The first count records by quote parity alone (the delimiter is not known yet): lines are
// joined while the record holds an odd number of quotes.
QStringList FirstRecordsByParity(const QStringList& lines, int count) {
    QStringList records;
    int quotes = 0;
    for (const QString& line : lines) {
        if (quotes % 2 == 1) {
            records.last() += kCRLF + line;
        } else {
            if (records.size() == count) break;
            records << line;
            quotes = 0;
        }
        quotes = (quotes + static_cast<int>(line.count(kQuote) % 2)) % 2;
    }
    return records;
}

QChar GuessDelimiter(const QString& first, const QString& second) {
    static const char16_t candidates[] = {u',', u';', u'#', u'\t', u'|', u'@', u'*', u'-', u'+', u'&'};
    QChar found;
    int best = 0;
    for (const char16_t c : candidates) {  // pass 1: delimiter runs
        const int a = CountClosingQuotes(c, first), b = CountClosingQuotes(c, second);
        if (a == b && a > best) {
            found = c;
            best = a;
        }
    }
    if (!found.isNull()) return found;
    for (const char16_t c : candidates) {  // pass 2: occurrences, equal in both lines
        const int a = CountCharOccurrences(c, first), b = CountCharOccurrences(c, second);
        if (a == b && a > best) {
            found = c;
            best = a;
        }
    }
    if (!found.isNull()) return found;
    for (const char16_t c : candidates) {  // pass 3: occurrences in either line
        const int a = CountCharOccurrences(c, first), b = CountCharOccurrences(c, second);
        if (a > best || b > best) {
            found = c;
            best = std::max(a, b);
        }
    }
    return found;
}

// The closing quote of a quoted field whose text starts at from: the last quote of the first
// run of odd length that another character follows, or a quote that ends the record; -1 when
// there is none.
qsizetype FindClosingQuote(const QString& s, qsizetype from) {
    const qsizetype n = s.size();
    qsizetype k = from;
    while (k < n) {
        if (s[k] != kQuote) {
            ++k;
            continue;
        }
        qsizetype end = k;
        while (end < n && s[end] == kQuote) ++end;
        if (end == n) return n - 1;
        if ((end - k) % 2 == 1) return end - 1;
        k = end;
    }
    return -1;
}

// The fields of a record, as the format reads them (leading blanks dropped, quotes stripped and
// undoubled), each handed to take in order; d null: the whole record is one field.
template <class F>
void ReadFields(const QString& rec, QChar d, F&& take) {
    const qsizetype n = rec.size();
    const auto delimiterFrom = [&](qsizetype from) -> qsizetype {
        return d.isNull() ? -1 : rec.indexOf(d, from);
    };
    qsizetype i = 0;
    while (delimiterFrom(i) >= 0) {
        while (n - i >= 2 && rec[i] == u' ') ++i;
        if (rec[i] == kQuote) {
            const qsizetype q = FindClosingQuote(rec, i + 1);
            if (q >= 0) {
                take(UndoubleChar(kQuote, rec.mid(i + 1, q - i - 1)));
                i = q + 1;
                const qsizetype p = delimiterFrom(i);
                if (p >= 0) i = p + 1;
            } else {
                // No closing quote: the rest of the record is the field, as for a last field,
                // so no text is lost.
                take(UndoubleChar(kQuote, rec.mid(i + 1)));
                return;
            }
        } else {
            const qsizetype p = delimiterFrom(i);
            if (p < 0) {
                take(QString());
            } else {
                take(rec.mid(i, p - i));
                i = p + 1;
            }
        }
    }
    QString rest = rec.mid(i);
    if (!rest.isEmpty()) {
        qsizetype k = 0;
        while (rest.size() - k >= 2 && rest[k] == u' ') ++k;
        rest.remove(0, k);
        if (rest.startsWith(kQuote)) {
            rest.remove(0, 1);
            if (rest.endsWith(kQuote)) rest.chop(1);
            rest = UndoubleChar(kQuote, rest);
        }
        take(rest);
    }
}

}  // namespace

void ZOzeVuzuroVize::SaveToCSV(const QString& fileName, bool unicode) {
    WriteCSV(*this, fileName, unicode, false);
}

void ZOzeVuzuroVize::AppendToCSV(const QString& fileName, bool unicode) {
    WriteCSV(*this, fileName, unicode, true);
}

void ZOzeVuzuroVize::LoadFromCSV(const QString& fileName, int maxRows) {
    QStringList lines = ReadTextFileLines(fileName);
    if (lines.isEmpty()) return;
    ReadCSVLines(lines, false, maxRows);
}

void ZOzeVuzuroVize::LoadFromCSV(const QString& fileName, const os::TEncoding& encoding, int maxRows) {
    QStringList lines = ReadTextFileLines(fileName, encoding);
    ReadCSVLines(lines, false, maxRows);
}

void ZOzeVuzuroVize::LoadFromCSVStream(rtl::TStream& stream, int maxRows) {
    QStringList lines = ReadTextStreamLines(stream);
    ReadCSVLines(lines, false, maxRows);
}

void ZOzeVuzuroVize::InsertFromCSV(const QString& fileName, int maxRows) {
    QStringList lines = ReadTextFileLines(fileName);
    if (lines.isEmpty()) return;
    ReadCSVLines(lines, true, maxRows);
}

void ZOzeVuzuroVize::ReadCSVLines(QStringList& lines, bool insert, int maxRows) {
    if (lines.isEmpty()) throw rtl::Exception("File is empty");
    // A guessed delimiter is the grid's during the load and character 0 again afterwards.
    struct TDelimiterGuard {
        ZOzeVuzuroVize& Grid;
        bool Guessed = false;
        ~TDelimiterGuard() {
            if (Guessed) Grid.Delimiter = u'\0';
        }
    } guard{*this};
    if (Delimiter == u'\0') {
        const QStringList firsts = FirstRecordsByParity(lines, 2);
        const QChar guess = GuessDelimiter(firsts.value(0), firsts.value(1));
        if (!guess.isNull()) {
            Delimiter = guess.unicode();
            guard.Guessed = true;
        }
    }
    const QChar d = Delimiter == u'\0' ? QChar() : QChar(Delimiter);
    QStringList records = JoinRecords(lines, d.isNull() ? std::nullopt : std::optional<QChar>(d));
    lines.clear();

    const int firstCol = SaveStartCol();
    const bool realCols = SaveHiddenCells;
    const int h = realCols ? NumHiddenColumns() : 0;
    qsizetype k = LoadFirstRow ? 0 : 1;
    const qsizetype counted = std::max<qsizetype>(0, records.size() - k);
    const qsizetype toStore = maxRows > 0 ? std::min<qsizetype>(counted, maxRows) : counted;
    int row = insert ? RowCount() : SaveStartRow();

    // The grid the records make is known before it changes: each record within the columns a
    // text file may give, the widest record and every row within what a grid holds.
    qsizetype widest = 0;
    for (qsizetype j = k; j < k + toStore; ++j) {
        qsizetype fields = 0;
        ReadFields(records[j], d, [&fields](const QString&) { ++fields; });
        if (firstCol + fields > kMaxFileColumns)
            throw VEvuDiraVeduz("Record " + std::to_string(j + 1) + " has " + std::to_string(fields) +
                                " fields; a grid takes at most " + std::to_string(kMaxFileColumns) +
                                " columns");
        widest = std::max(widest, fields);
    }
    const std::int64_t cols = std::max<std::int64_t>(ColCount(), firstCol + widest - h);
    const std::int64_t rows = std::int64_t{row} + counted + FixedFooters();
    if (!FitsGrid(cols + h, rows)) throw VEvuDiraVeduz(TooManyCells(cols + h, rows));

    // Records inserted under a shown floating footer go above it: the footer's row is emptied
    // for them and its texts move to the new last row.
    QStringList footer;
    const bool keepFooter = insert && FloatingFooter().Visible() && RowCount() > 0;
    if (keepFooter) {
        for (int c = 0; c < AllColCount(); ++c) footer << Cells(c, RowCount() - 1);
        ResetRowCells(RowCount() - 1);
        --row;
    }
    TFileProgress progress(OnFileProgress, this);
    if (progress.Active()) {
        if (insert)
            SetRowCount(RowCount() + static_cast<int>(counted));
        else
            SetRowCount(row + static_cast<int>(counted) + FixedFooters());
    }
    // The columns at once: growing them a field at a time costs a pass over every column each.
    if (cols > ColCount()) SetColCount(static_cast<int>(cols));
    int stored = 0;
    for (; k < records.size(); ++k) {
        if (maxRows > 0 && stored >= maxRows) break;
        if (row >= RowCount() - FixedFooters())
            SetRowCount(row + FixedFooters() + static_cast<int>(std::min<qsizetype>(1000, toStore - stored)));
        int c = firstCol;
        ReadFields(records[k], d, [&](QString field) {
            if (JavaCSV)
                TildeToLineBreaks(field);
            else if (field.contains(kVT))
                VTToCRLF(field);
            LoadCell(realCols ? c : DisplToRealCol(c), row, field);
            ++c;
        });
        records[k] = QString();  // the record's text is not needed again
        ++row;
        ++stored;
        if (counted >= 1) progress.Report(stored, static_cast<double>(counted));
    }
    SetRowCount(row + FixedFooters());
    FMaxRowCount = RowCount();
    if (keepFooter)
        for (int c = 0; c < footer.size(); ++c) SetCells(c, RowCount() - 1, footer[c]);
    CellsChanged(ui::TRect{0, 0, ColCount(), RowCount()});
    AllCellsChanged();
}

}  // namespace grid
