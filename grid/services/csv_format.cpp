// CSV reader and writer: delimiter-separated text, quoted as needed; the reader joins
// the lines of a record while a quoted field is open, guesses the delimiter when none is set,
// strips the quotes and grows the grid as rows and columns arrive.
//
// Every line break in a field is quoted: CR LF, a lone CR and a lone LF alike (a bare LF used to
// go out unquoted and split its record). A quoted field of any number of lines is joined again:
// the reader walks each record's fields as its field reader will and takes the next line while a
// quoted field is still open at the end of one.
#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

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

// Whether a field goes out as it is: no quote, delimiter or line break, not empty, no quoting
// asked for. Most fields are.
bool IsPlainField(const QString& text, QChar d, const ZOzeVuzuroVize& g) {
    if (g.AlwaysQuotes || text.isEmpty()) return false;
    const char16_t delimiter = d.unicode();
    // Every character that needs quoting is at most the larger of the quote and the delimiter.
    const char16_t highest = std::max(delimiter, kQuote);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c <= highest && (c == kQuote || c == delimiter || c == u'\r' || c == u'\n')) return false;
    }
    return true;
}

// One field as the writer writes it.
QString CSVField(const QString& text, QChar d, const ZOzeVuzuroVize& g) {
    if (IsPlainField(text, d, g)) return text;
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
        line.resize(0);  // keeps its room for the next line, as clear() would not
        for (int c = g.SaveStartCol(); c <= g.SaveEndCol() + h; ++c) {
            if (c > g.SaveStartCol()) line += d;
            const QString text = g.SaveCell(realCols ? c : g.DisplToRealCol(c), r);
            if (IsPlainField(text, d, g))
                line += text;
            else
                line += CSVField(text, d, g);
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
    // line: where the text stands in the source (from 0), kept for the quote that opens a field.
    void Feed(const QString& text, qsizetype line) {
        FLine = line;
        for (const QChar c : text) Step(c);
    }
    bool QuoteOpen() const { return FState == sQuoted || (FState == sQuoteRun && FRun % 2 == 0); }
    // The line of the quote that opened the field still open (meaningful while QuoteOpen()).
    qsizetype OpenQuoteLine() const { return FOpenQuoteLine; }

private:
    enum TState { sFieldStart, sUnquoted, sQuoted, sQuoteRun, sAfterQuoted };
    bool IsDelimiter(QChar c) const { return FDelimiter && c == *FDelimiter; }
    void Step(QChar c) {
        switch (FState) {
            case sFieldStart:
                if (c == kQuote) {
                    FState = sQuoted;
                    FOpenQuoteLine = FLine;
                } else if (IsDelimiter(c) || c == u' ')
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
    qsizetype FLine = 0, FOpenQuoteLine = 0;
};

// Joins lines into records as a pass over the text hands them over: a line is joined to the one
// before (with CR LF between) while a quoted field of that record is open. Each record goes to the
// record sink as soon as it is whole (an open quote at the very end gives what was gathered). A
// record is held to the length of a line, so a quote left open does not gather the rest of the
// file into one field.
class TRecordJoiner {
public:
    // Answers false to stop the pass.
    using TRecordSink = std::function<bool(const QString& record)>;
    TRecordJoiner(std::optional<QChar> delimiter, TRecordSink sink)
        : FScanner(delimiter), FSink(std::move(sink)) {}
    bool Line(QString& line) {
        if (FOpen) {
            if (FRecord.size() + kCRLF.size() + line.size() > kMaxTextLineLength)
                throw VEvuDiraVeduz("The record starting on line " + std::to_string(FFirstLine + 1) +
                                    " is longer than " + std::to_string(kMaxTextLineLength) +
                                    " characters (a quoted field left open?)");
            FRecord += kCRLF;
            FRecord += line;
            FScanner.Feed(kCRLF, FLine);
            FScanner.Feed(line, FLine);
        } else {
            FFirstLine = FLine;
            FRecord = std::move(line);
            FScanner.Reset();
            // A line without a quote opens no quoted field: no need to walk it.
            if (FRecord.contains(kQuote)) FScanner.Feed(FRecord, FLine);
        }
        ++FLine;
        FOpen = FScanner.QuoteOpen();
        return FOpen || Give();
    }
    // The record still open at the end of the text; the line (from 0) of the quote left open in
    // it, when there was one: the line to mend, which may lie below the record's first line.
    std::optional<qsizetype> Finish() {
        std::optional<qsizetype> open;
        if (FOpen) {
            open = FScanner.OpenQuoteLine();
            Give();
        }
        FOpen = false;
        return open;
    }

private:
    bool Give() {
        const bool more = FSink(FRecord);
        FRecord = QString();
        return more;
    }
    TRecordScanner FScanner;
    TRecordSink FSink;
    QString FRecord;
    bool FOpen = false;
    qsizetype FLine = 0, FFirstLine = 0;  // from 0
};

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

// The fields of a record, as the format reads them (leading blanks dropped, quotes stripped), each
// handed to take in order as a view into the record and whether it was quoted, its doubled quotes
// still doubled; d null: the whole record is one field.
template <class F>
void ReadFields(const QString& rec, QChar d, F&& take) {
    const qsizetype n = rec.size();
    const QStringView all(rec);
    const auto delimiterFrom = [&](qsizetype from) -> qsizetype {
        return d.isNull() ? -1 : rec.indexOf(d, from);
    };
    qsizetype i = 0;
    while (delimiterFrom(i) >= 0) {
        while (n - i >= 2 && rec[i] == u' ') ++i;
        if (rec[i] == kQuote) {
            const qsizetype q = FindClosingQuote(rec, i + 1);
            if (q >= 0) {
                take(all.sliced(i + 1, q - i - 1), true);
                i = q + 1;
                const qsizetype p = delimiterFrom(i);
                if (p >= 0) i = p + 1;
            } else {
                // No closing quote: the rest of the record is the field, as for a last field,
                // so no text is lost.
                take(all.sliced(i + 1), true);
                return;
            }
        } else {
            const qsizetype p = delimiterFrom(i);
            if (p < 0) {
                take(QStringView(), false);
            } else {
                take(all.sliced(i, p - i), false);
                i = p + 1;
            }
        }
    }
    QStringView rest = all.sliced(i);
    if (!rest.isEmpty()) {
        qsizetype k = 0;
        while (rest.size() - k >= 2 && rest[k] == u' ') ++k;
        rest = rest.sliced(k);
        if (rest.startsWith(kQuote)) {
            rest = rest.sliced(1);
            if (rest.endsWith(kQuote)) rest.chop(1);
            take(rest, true);
        } else {
            take(rest, false);
        }
    }
}

// One pass over the lines of a text: each line to the sink, which answers false to stop.
using TLinePass = std::function<void(const TLineSink& sink)>;

// Reads CSV records into the grid from passes over its lines: a first pass measures (records,
// widest record, the bounds a text file may give) so a refused file leaves the grid as it was,
// a second one stores the fields; no pass holds more than a record.
void ReadCSV(ZOzeVuzuroVize& g, const TLinePass& pass, bool insert, int maxRows, bool quietWhenEmpty,
             int& maxRowCount, const QString& fileName = QString()) {
    // The first two records by quote parity, for the delimiter guess, and whether there is a line.
    QStringList firstLines;
    {
        int records = 0, quotes = 0;
        pass([&](QString& line) {
            if (quotes % 2 == 0) {
                if (records == 2) return false;
                ++records;
                quotes = 0;
            }
            quotes = (quotes + static_cast<int>(line.count(kQuote) % 2)) % 2;
            firstLines << line;
            return g.Delimiter == u'\0';
        });
    }
    if (firstLines.isEmpty()) {
        if (quietWhenEmpty) return;
        throw rtl::Exception("File is empty");
    }
    // A guessed delimiter is the grid's during the load and character 0 again afterwards.
    struct TDelimiterGuard {
        ZOzeVuzuroVize& Grid;
        bool Guessed = false;
        ~TDelimiterGuard() {
            if (Guessed) Grid.Delimiter = u'\0';
        }
    } guard{g};
    if (g.Delimiter == u'\0') {
        const QStringList firsts = FirstRecordsByParity(firstLines, 2);
        const QChar guess = GuessDelimiter(firsts.value(0), firsts.value(1));
        if (!guess.isNull()) {
            g.Delimiter = guess.unicode();
            guard.Guessed = true;
        }
    }
    firstLines.clear();
    const QChar d = g.Delimiter == u'\0' ? QChar() : QChar(g.Delimiter);
    const std::optional<QChar> delimiter = d.isNull() ? std::nullopt : std::optional<QChar>(d);
    // Each pass answers the line of a quote left open in the text's last record, if any.
    const auto eachRecord = [&](const TRecordJoiner::TRecordSink& sink) {
        TRecordJoiner joiner(delimiter, sink);
        pass([&joiner](QString& line) { return joiner.Line(line); });
        return joiner.Finish();
    };

    const int firstCol = g.SaveStartCol();
    const bool realCols = g.SaveHiddenCells;
    const int h = realCols ? g.NumHiddenColumns() : 0;
    const qsizetype skip = g.LoadFirstRow ? 0 : 1;

    // The grid the records make is known before it changes: each record within the columns a
    // text file may give, the widest record and every row within what a grid holds.
    qsizetype total = 0, widest = 0;
    std::int64_t cells = 0;
    std::optional<qsizetype> quoteLeftOpen = eachRecord([&](const QString& record) {
        const qsizetype j = total++;
        if (j < skip || (maxRows > 0 && j - skip >= maxRows)) return true;
        if (j - skip >= kMaxLoadRecords) throw VEvuDiraVeduz(TooManyRecords(fileName, "records"));
        qsizetype fields = 0, filled = 0;
        ReadFields(record, d, [&](QStringView raw, bool) {
            ++fields;
            filled += !raw.isEmpty();
        });
        if ((cells += filled) > kMaxLoadCells)
            throw VEvuDiraVeduz(TooManyRecords(fileName, "cells", kMaxLoadCells));
        if (firstCol + fields > kMaxFileColumns)
            throw VEvuDiraVeduz("Record " + std::to_string(j + 1) + " has " + std::to_string(fields) +
                                " fields; a grid takes at most " + std::to_string(kMaxFileColumns) +
                                " columns");
        widest = std::max(widest, fields);
        return true;
    });
    // The open quote's record is the last one; past MaxRows it is not loaded, and the lines it
    // swallowed would not have been either.
    if (quoteLeftOpen && maxRows > 0 && total - 1 - skip >= maxRows) quoteLeftOpen.reset();
    const qsizetype counted = std::max<qsizetype>(0, total - skip);
    const qsizetype toStore = maxRows > 0 ? std::min<qsizetype>(counted, maxRows) : counted;
    int row = insert ? g.RowCount() : g.SaveStartRow();
    const std::int64_t cols = std::max<std::int64_t>(g.ColCount(), firstCol + widest - h);
    const std::int64_t rows = std::int64_t{row} + counted + g.FixedFooters();
    if (!FitsGrid(cols + h, rows)) throw VEvuDiraVeduz(TooManyCells(cols + h, rows));

    // Records inserted under a shown floating footer go above it: the footer's row is emptied
    // for them and its texts move to the new last row.
    QStringList footer;
    const bool keepFooter = insert && g.FloatingFooter().Visible() && g.RowCount() > 0;
    if (keepFooter) {
        for (int c = 0; c < g.AllColCount(); ++c) footer << g.Cells(c, g.RowCount() - 1);
        g.ResetRowCells(g.RowCount() - 1);
        --row;
    }
    TFileProgress progress(g.OnFileProgress, &g);
    if (progress.Active()) {
        if (insert)
            g.SetRowCount(g.RowCount() + static_cast<int>(counted));
        else
            g.SetRowCount(row + static_cast<int>(counted) + g.FixedFooters());
    }
    // The columns at once: growing them a field at a time costs a pass over every column each.
    if (cols > g.ColCount()) g.SetColCount(static_cast<int>(cols));
    TSharedTexts shared;
    qsizetype seen = 0;
    int stored = 0;
    eachRecord([&](const QString& record) {
        if (seen++ < skip) return true;
        // The first pass counted the records: a file grown since is read no further.
        if (stored >= toStore) return false;
        if (row >= g.RowCount() - g.FixedFooters())
            g.SetRowCount(row + g.FixedFooters() +
                          static_cast<int>(std::min<qsizetype>(1000, toStore - stored)));
        int c = firstCol;
        ReadFields(record, d, [&](QStringView raw, bool quoted) {
            QString field;
            if (quoted && raw.contains(kQuote))
                field = UndoubleChar(kQuote, raw.toString());
            else if (g.JavaCSV || raw.contains(kVT))
                field = raw.toString();
            else
                field = shared.Text(c, raw);
            if (g.JavaCSV)
                TildeToLineBreaks(field);
            else if (field.contains(kVT))
                VTToCRLF(field);
            g.LoadCell(realCols ? c : g.DisplToRealCol(c), row, field);
            ++c;
        });
        ++row;
        ++stored;
        if (counted >= 1) progress.Report(stored, static_cast<double>(counted));
        return true;
    });
    g.SetRowCount(row + g.FixedFooters());
    maxRowCount = g.RowCount();
    if (keepFooter)
        for (int c = 0; c < footer.size(); ++c) g.SetCells(c, g.RowCount() - 1, footer[c]);
    g.CellsChanged(ui::TRect{0, 0, g.ColCount(), g.RowCount()});
    g.AllCellsChanged();
    if (quoteLeftOpen && g.OnCSVQuoteLeftOpen) g.OnCSVQuoteLeftOpen(&g, *quoteLeftOpen + 1);
}

}  // namespace

void ZOzeVuzuroVize::SaveToCSV(const QString& fileName, bool unicode) {
    WriteCSV(*this, fileName, unicode, false);
}

void ZOzeVuzuroVize::AppendToCSV(const QString& fileName, bool unicode) {
    WriteCSV(*this, fileName, unicode, true);
}

void ZOzeVuzuroVize::LoadFromCSV(const QString& fileName, int maxRows) {
    const TLinePass pass = [&fileName](const TLineSink& sink) { ReadTextFileLines(fileName, sink); };
    ReadCSV(*this, pass, false, maxRows, true, FMaxRowCount, fileName);
}

void ZOzeVuzuroVize::LoadFromCSV(const QString& fileName, const os::TEncoding& encoding, int maxRows) {
    const TLinePass pass = [&](const TLineSink& sink) { ReadTextFileLines(fileName, encoding, sink); };
    ReadCSV(*this, pass, false, maxRows, false, FMaxRowCount, fileName);
}

void ZOzeVuzuroVize::LoadFromCSVStream(rtl::TStream& stream, int maxRows) {
    // A stream may not go back to its start: its bytes are read once and held, and each pass
    // takes its lines from them, so no more than the bytes is held whatever the lines are.
    rtl::TMemoryStream held(stream.ReadRest());
    const TLinePass pass = [&held](const TLineSink& sink) {
        held.SetPosition(0);
        ReadTextStreamLines(held, sink);
    };
    ReadCSV(*this, pass, false, maxRows, false, FMaxRowCount);
}

void ZOzeVuzuroVize::InsertFromCSV(const QString& fileName, int maxRows) {
    const TLinePass pass = [&fileName](const TLineSink& sink) { ReadTextFileLines(fileName, sink); };
    ReadCSV(*this, pass, true, maxRows, true, FMaxRowCount, fileName);
}

void ZOzeVuzuroVize::ReadCSVLines(QStringList& lines, bool insert, int maxRows) {
    const TLinePass pass = [&lines](const TLineSink& sink) {
        // A sink may take a line's text: it gets a copy, as the list is read again.
        for (QString line : lines)
            if (!sink(line)) return;
    };
    ReadCSV(*this, pass, insert, maxRows, false, FMaxRowCount);
    lines.clear();
}

}  // namespace grid
