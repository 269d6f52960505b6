// Sorting: rows in place by one column, by the sort index list or inside node groups, the
// comparison of two rows under a sort style, and the way back to the unsorted order through the
// row cross reference.
//
// The pivot of each partition is copied into a scratch row past the last row (the cell store
// keeps cells beyond the counts), so comparisons read it from one place while rows move. The
// scratch row holds the texts as compared and shares the pivot's object slots; it is emptied
// without freeing anything.
#include <QCollator>
#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/services/exit_guard.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_text.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/format_settings.h"

namespace grid {

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads a number in invariant form ("." decimal point, optional sign and exponent, blanks
// around). value gets the leading numeric part of the text, 0 when it has none; the answer is
// whether the whole text is that number.
bool ReadSortNumber(const QString& text, double& value) {
    value = 0;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && text[i] == u' ') ++i;
    std::string digits;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') digits += '-';
        ++i;
    }
    int mantissa = 0;
    while (i < n && IsAsciiDigit(text[i])) {
        digits += static_cast<char>(text[i].unicode());
        ++i;
        ++mantissa;
    }
    if (i < n && text[i] == u'.') {
        digits += '.';
        ++i;
        while (i < n && IsAsciiDigit(text[i])) {
            digits += static_cast<char>(text[i].unicode());
            ++i;
            ++mantissa;
        }
    }
    if (mantissa == 0) return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int k = i + 1;
        std::string exponent = "e";
        if (k < n && (text[k] == u'-' || text[k] == u'+')) {
            exponent += static_cast<char>(text[k].unicode());
            ++k;
        }
        const int first = k;
        while (k < n && IsAsciiDigit(text[k])) {
            exponent += static_cast<char>(text[k].unicode());
            ++k;
        }
        if (k > first) {
            digits += exponent;
            i = k;
        }
    }
    double v = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (result.ec != std::errc()) return false;
    value = v;
    while (i < n && text[i] == u' ') ++i;
    return i == n;
}

// The text as the numeric styles read it: prefix and suffix removed once, the thousands
// separators dropped for money, the decimal separator made ".".
QString PrepareNumber(QString text, const QString& prefix, const QString& suffix, bool financial,
                      const rtl::FormatSettings& fs) {
    if (!prefix.isEmpty()) {
        const auto at = text.indexOf(prefix);
        if (at >= 0) text.remove(at, prefix.size());
    }
    if (!suffix.isEmpty()) {
        const auto at = text.indexOf(suffix);
        if (at >= 0) text.remove(at, suffix.size());
    }
    if (financial && fs.ThousandSeparator != u'\0') text.remove(QChar(fs.ThousandSeparator));
    if (fs.DecimalSeparator != u'.') {
        const auto at = text.indexOf(QChar(fs.DecimalSeparator));
        if (at >= 0) text[at] = u'.';
    }
    return text;
}

double ReadDate(const QString& text, const rtl::FormatSettings& fs, bool withTime) {
    if (text.isEmpty()) return 0;
    const std::string s = text.trimmed().toStdString();
    rtl::TDateTime value = 0;
    if (rtl::TryStrToDate(s, value, fs)) return value;
    if (withTime) {
        const auto blank = s.find(' ');
        rtl::TDateTime date = 0, time = 0;
        if (blank != std::string::npos && rtl::TryStrToDate(s.substr(0, blank), date, fs) &&
            rtl::TryStrToTime(s.substr(blank + 1), time, fs))
            return date < 0 ? date - time : date + time;
    }
    return 0;
}

double ReadTime(const QString& text, const rtl::FormatSettings& fs) {
    if (text.isEmpty()) return 0;
    rtl::TDateTime value = 0;
    return rtl::TryStrToTime(text.trimmed().toStdString(), value, fs) ? value : 0;
}

// Ordinal comparison with the ASCII letters taken as upper case.
int CompareAsciiNoCase(const QString& a, const QString& b) {
    const auto n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CompareLocale(const QString& a, const QString& b, bool caseSensitive) {
    static QCollator sensitive, insensitive = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return (caseSensitive ? sensitive : insensitive).compare(a, b);
}

template <class T>
int CompareValues(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

bool IsNumberKind(int kind) {
    return kind == ntkInteger || kind == ntkFloat || kind == ntkScientific;
}

// The date test of the automatic style: the separator first occurs at position 2 or 3 (1-based),
// not last, with a digit on each side. Answers -1 when the separator is not in that place at
// all, 0 when it is but without digits around, 1 for a hit.
int SeparatorTest(const QString& text, QChar sep) {
    const auto at = text.indexOf(sep);
    if (at < 1 || at > 2 || at + 1 >= text.size()) return -1;
    return IsAsciiDigit(text[at - 1]) && IsAsciiDigit(text[at + 1]) ? 1 : 0;
}

}  // namespace

// ---- comparing -----------------------------------------------------------------------------------

QString ZOzeVuzuroVize::SortText(int col, int row) {
    if (row == SortScratchRow() || !FSortSettings->SortOnVirtualCells) return Cells(col, row);
    return GetCellEx(col, row);
}

bool ZOzeVuzuroVize::SortCheckState(int col, int row, const QString& text) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return false;
    switch (g->CellType()) {
        case ctCheckBox: return g->CellBoolean();
        case ctDataCheckBox:
        case ctVirtCheckBox: return text == GetCheckTrue(col, row);
        case ctTriStateCheckBox: return g->CellCheckBoxState() == ui::cbChecked;
        case ctRowCheckBox: {
            if (row == SortScratchRow()) return FSortPivotSelected;
            const int key = FMouseActions->RowSelectPersistent ? DisplToRealRow(row) : row;
            return key >= 0 && key < static_cast<int>(FRowSelect.size()) &&
                   FRowSelect[static_cast<std::size_t>(key)] != 0;
        }
        default: return false;
    }
}

int ZOzeVuzuroVize::CompareRows(int col, int row1, int row2, TSortDirection dir) {
    ++Compares;
    try {
        TSortStyle style = FSortSettings->AutoFormat   ? ssAutomatic
                           : FSortSettings->IgnoreCase ? ssAlphaNoCase
                                                       : FSortSettings->DefaultFormat;
        QString prefix, suffix;
        GetCellFormat(col, style, prefix, suffix);
        const QString s1 = SortText(col, row1), s2 = SortText(col, row2);
        const rtl::FormatSettings& fs = ui::AppFormatSettings();
        const TSortStyle alpha = FSortSettings->IgnoreCase ? ssAlphaNoCase : ssAlphabetic;

        if (style == ssAutomatic) {
            const TCellType type = GetCellType(col, row1);
            if (type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox ||
                type == ctRowCheckBox) {
                style = ssCheckBox;
            } else if (IsNumberKind(NumericTextKind(s1, fs))) {
                style = ssNumeric;
            } else {
                style = alpha;
                const QChar dateSep(fs.DateSeparator), timeSep(fs.TimeSeparator);
                const int date = SeparatorTest(s1, dateSep);
                if (date >= 0) {
                    if (date == 1 && s2.contains(dateSep)) style = s1.contains(timeSep) ? ssDateTime : ssDate;
                } else if (SeparatorTest(s1, timeSep) == 1 && s2.contains(timeSep)) {
                    style = ssTime;
                }
            }
        }
        if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
            const bool numbers =
                IsNumberKind(NumericTextKind(s1, fs)) && IsNumberKind(NumericTextKind(s2, fs));
            style = numbers ? ssNumeric : style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
        }

        // The texts as the style reads them; the blank test looks at these.
        QString p1 = s1, p2 = s2;
        int res = 0;
        switch (style) {
            case ssAlphabetic:
            case ssAlphaCase: res = s1.compare(s2); break;
            case ssAlphaNoCase: res = CompareAsciiNoCase(s1, s2); break;
            case ssAnsiAlphaCase: res = CompareLocale(s1, s2, true); break;
            case ssAnsiAlphaNoCase: res = CompareLocale(s1, s2, false); break;
            case ssNumeric:
            case ssFinancial: {
                p1 = PrepareNumber(s1, prefix, suffix, style == ssFinancial, fs);
                p2 = PrepareNumber(s2, prefix, suffix, style == ssFinancial, fs);
                double v1 = 0, v2 = 0;
                // An empty text reads as 0; any other text that is no number reads as its leading
                // numeric part (0 without one) when the other text is a number.
                const bool ok1 = ReadSortNumber(p1, v1) || p1.trimmed().isEmpty();
                const bool ok2 = ReadSortNumber(p2, v2) || p2.trimmed().isEmpty();
                res = ok1 || ok2 ? CompareValues(v1, v2) : 0;
                break;
            }
            case ssDate:
            case ssDateTime:
                res = CompareValues(ReadDate(s1, fs, style == ssDateTime),
                                    ReadDate(s2, fs, style == ssDateTime));
                break;
            case ssShortDateEU: res = CompareValues(ParseEUShortDate(s1), ParseEUShortDate(s2)); break;
            case ssShortDateUS: res = CompareValues(ParseUSShortDate(s1), ParseUSShortDate(s2)); break;
            case ssTime: res = CompareValues(ReadTime(s1, fs), ReadTime(s2, fs)); break;
            case ssCustom:
                if (OnCustomCompare) OnCustomCompare(this, s1, s2, res);
                break;
            case ssRaw:
                if (OnRawCompare) OnRawCompare(this, col, row1, row2, res);
                break;
            case ssHTML:
                p1 = HTMLToPlainText(s1);
                p2 = HTMLToPlainText(s2);
                res = p1.compare(p2);
                break;
            case ssImages:
                res = CompareValues(GetCellImageSortKey(col, row1), GetCellImageSortKey(col, row2));
                break;
            case ssCheckBox:
                res = CompareValues(SortCheckState(col, row1, s1), SortCheckState(col, row2, s2));
                break;
            case ssNatural: res = NaturalCompareText(s1, s2); break;
            default: res = s1.compare(s2); break;
        }

        // Blank cells keep their place whatever the direction; the quicksort reads a descending
        // comparison the other way round, hence the signs.
        if (FSortSettings->IgnoreBlanks && p1.isEmpty() != p2.isEmpty()) {
            const int first = FSortSettings->BlankPos == blFirst ? -1 : 1;
            res = p1.isEmpty() ? first : -first;
            if (dir == sdDescending) res = -res;
        }
        return res < 0 ? -1 : res > 0 ? 1 : 0;
    } catch (...) {
        // A handler or a conversion that fails leaves the rows equal.
        return 0;
    }
}

// ---- comparing keys read once per row ----------------------------------------------------------------

// One column's texts of the rows being sorted, with what the comparisons read from them, each
// value read on its first need. A row's key gives the same answers as its text does in
// CompareRows while nothing can tell a read per row from a read per comparison: no format or
// display handler, no merged cells, no check-box cells, no style that calls a handler.
//
// A key is small (16 bytes) and the texts are kept only when a comparison can read them: a column
// that compares as numbers throughout (every text a number under the automatic style, or a
// numeric style) keeps each row's number and flags alone. Sorting 100,000 rows then touches a
// few megabytes of fresh memory instead of ten, which is most of what such a sort costs.
struct ZOzeVuzuroVize::TSortKeys {
    struct TKey {
        double Number = 0;
        unsigned char Bits = 0, Have = 0;
        signed char DateTest = -1, TimeTest = -1;
    };
    enum : unsigned char {
        kIsNumber = 1,
        kHasDateSep = 2,
        kHasTimeSep = 4,
        kNumberOk = 8,
        kPreparedEmpty = 16,
        kTextEmpty = 32
    };
    // What a key has read (Have); the date values sit in When, one list per kind.
    enum : unsigned char { kNumber = 1, kDate = 2, kDateTime = 4, kTime = 8, kShort = 16, kPlain = 32 };
    enum { kWhenDate, kWhenDateTime, kWhenTime, kWhenShort, kWhenKinds };
    struct TColumn {
        std::vector<TKey> Keys;
        std::vector<QString> Texts;  // empty while no comparison can read them
        std::vector<QString> Plain;  // the HTML style's plain texts, on first need
        std::vector<double> When[kWhenKinds];
    };

    ZOzeVuzuroVize& Owner;
    int First = 0, Count = 0;
    TSortStyle Style = ssAutomatic;
    const rtl::FormatSettings& Fs = ui::AppFormatSettings();
    std::vector<TColumn> Cols;

    TSortKeys(ZOzeVuzuroVize& owner, int first, int count) : Owner(owner), First(first), Count(count) {}

    TColumn& Column(int col) {
        if (static_cast<std::size_t>(col) >= Cols.size()) Cols.resize(static_cast<std::size_t>(col) + 1);
        TColumn& column = Cols[static_cast<std::size_t>(col)];
        if (column.Keys.empty() && Count > 0) Read(column, col);
        return column;
    }

    // Only the numeric styles never read a text; the automatic and alphanumeric ones read texts
    // once a row is not a number.
    void Read(TColumn& column, int col) {
        const bool numeric = Style == ssNumeric || Style == ssFinancial;
        const bool numericWhileNumbers =
            Style == ssAutomatic || Style == ssAlphaNumeric || Style == ssAlphaNumericNoCase;
        bool keepTexts = !numeric && !numericWhileNumbers;
        column.Keys.resize(static_cast<std::size_t>(Count));
        if (keepTexts) column.Texts.resize(static_cast<std::size_t>(Count));
        const QChar dateSep(Fs.DateSeparator), timeSep(Fs.TimeSeparator);
        for (int k = 0; k < Count; ++k) {
            TKey& key = column.Keys[static_cast<std::size_t>(k)];
            QString text = Owner.SortText(col, First + k);
            const bool number = IsNumberKind(NumericTextKind(text, Fs));
            key.Bits = static_cast<unsigned char>(
                (number ? kIsNumber : 0) | (text.contains(dateSep) ? kHasDateSep : 0) |
                (text.contains(timeSep) ? kHasTimeSep : 0) | (text.isEmpty() ? kTextEmpty : 0));
            key.DateTest = static_cast<signed char>(SeparatorTest(text, dateSep));
            key.TimeTest = static_cast<signed char>(SeparatorTest(text, timeSep));
            if (!keepTexts && numericWhileNumbers && !number) {
                // The first row that is no number: from now on its texts may be compared.
                keepTexts = true;
                column.Texts.resize(static_cast<std::size_t>(Count));
                for (int j = 0; j < k; ++j)
                    column.Texts[static_cast<std::size_t>(j)] = Owner.SortText(col, First + j);
            }
            if (numeric || numericWhileNumbers) {
                if (!keepTexts) ReadNumber(key, text);
            }
            if (keepTexts) column.Texts[static_cast<std::size_t>(k)] = std::move(text);
        }
    }

    static bool Has(const TKey& key, unsigned char bit) { return (key.Bits & bit) != 0; }
    const QString& Text(TColumn& column, int k) { return column.Texts[static_cast<std::size_t>(k)]; }

    void ReadNumber(TKey& key, const QString& text) {
        if (key.Have & kNumber) return;
        const QString p = PrepareNumber(text, {}, {}, Style == ssFinancial, Fs);
        const bool ok = ReadSortNumber(p, key.Number) || p.trimmed().isEmpty();
        key.Bits |= static_cast<unsigned char>((ok ? kNumberOk : 0) | (p.isEmpty() ? kPreparedEmpty : 0));
        key.Have |= kNumber;
    }
    void ReadNumber(TColumn& column, int k) {
        TKey& key = column.Keys[static_cast<std::size_t>(k)];
        if (!(key.Have & kNumber)) ReadNumber(key, Text(column, k));
    }
    double When(TColumn& column, int k, TSortStyle style) {
        TKey& key = column.Keys[static_cast<std::size_t>(k)];
        const int kind = style == ssDate       ? kWhenDate
                         : style == ssDateTime ? kWhenDateTime
                         : style == ssTime     ? kWhenTime
                                               : kWhenShort;
        const unsigned char bit = kind == kWhenDate       ? kDate
                                  : kind == kWhenDateTime ? kDateTime
                                  : kind == kWhenTime     ? kTime
                                                          : kShort;
        std::vector<double>& values = column.When[kind];
        if (values.empty()) values.resize(static_cast<std::size_t>(Count));
        double& value = values[static_cast<std::size_t>(k)];
        if (!(key.Have & bit)) {
            const QString& text = Text(column, k);
            switch (style) {
                case ssDate: value = ReadDate(text, Fs, false); break;
                case ssDateTime: value = ReadDate(text, Fs, true); break;
                case ssTime: value = ReadTime(text, Fs); break;
                case ssShortDateEU: value = ParseEUShortDate(text); break;
                default: value = ParseUSShortDate(text); break;
            }
            key.Have |= bit;
        }
        return value;
    }
    const QString& Plain(TColumn& column, int k) {
        TKey& key = column.Keys[static_cast<std::size_t>(k)];
        if (column.Plain.empty()) column.Plain.resize(static_cast<std::size_t>(Count));
        QString& plain = column.Plain[static_cast<std::size_t>(k)];
        if (!(key.Have & kPlain)) plain = HTMLToPlainText(Text(column, k));
        key.Have |= kPlain;
        return plain;
    }
};

// CompareRows on two rows' keys (a and b count from the first sorted row), step for step.
int ZOzeVuzuroVize::CompareSortKeys(TSortKeys& keys, int col, int a, int b) {
    ++Compares;
    using K = TSortKeys;
    K::TColumn& column = keys.Column(col);
    const K::TKey& x = column.Keys[static_cast<std::size_t>(a)];
    const K::TKey& y = column.Keys[static_cast<std::size_t>(b)];
    TSortStyle style = keys.Style;
    const TSortStyle alpha = FSortSettings->IgnoreCase ? ssAlphaNoCase : ssAlphabetic;
    if (style == ssAutomatic) {
        if (K::Has(x, K::kIsNumber)) {
            style = ssNumeric;
        } else {
            style = alpha;
            if (x.DateTest >= 0) {
                if (x.DateTest == 1 && K::Has(y, K::kHasDateSep))
                    style = K::Has(x, K::kHasTimeSep) ? ssDateTime : ssDate;
            } else if (x.TimeTest == 1 && K::Has(y, K::kHasTimeSep)) {
                style = ssTime;
            }
        }
    }
    if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase)
        style = K::Has(x, K::kIsNumber) && K::Has(y, K::kIsNumber) ? ssNumeric
                : style == ssAlphaNumeric                          ? ssAlphabetic
                                                                   : ssAlphaNoCase;

    bool empty1 = K::Has(x, K::kTextEmpty), empty2 = K::Has(y, K::kTextEmpty);
    int res = 0;
    switch (style) {
        case ssNumeric:
        case ssFinancial:
            keys.ReadNumber(column, a);
            keys.ReadNumber(column, b);
            empty1 = K::Has(x, K::kPreparedEmpty);
            empty2 = K::Has(y, K::kPreparedEmpty);
            res = K::Has(x, K::kNumberOk) || K::Has(y, K::kNumberOk) ? CompareValues(x.Number, y.Number) : 0;
            break;
        case ssAlphaNoCase: res = CompareAsciiNoCase(keys.Text(column, a), keys.Text(column, b)); break;
        case ssAnsiAlphaCase: res = CompareLocale(keys.Text(column, a), keys.Text(column, b), true); break;
        case ssAnsiAlphaNoCase: res = CompareLocale(keys.Text(column, a), keys.Text(column, b), false); break;
        case ssDate:
        case ssDateTime:
        case ssShortDateEU:
        case ssShortDateUS:
        case ssTime: res = CompareValues(keys.When(column, a, style), keys.When(column, b, style)); break;
        case ssHTML: {
            const QString& p1 = keys.Plain(column, a);
            const QString& p2 = keys.Plain(column, b);
            empty1 = p1.isEmpty();
            empty2 = p2.isEmpty();
            res = p1.compare(p2);
            break;
        }
        case ssNatural: res = NaturalCompareText(keys.Text(column, a), keys.Text(column, b)); break;
        default: res = keys.Text(column, a).compare(keys.Text(column, b)); break;
    }
    if (FSortSettings->IgnoreBlanks && empty1 != empty2) {
        const int first = FSortSettings->BlankPos == blFirst ? -1 : 1;
        res = empty1 ? first : -first;
        if (FSortSettings->Direction == sdDescending) res = -res;
    }
    return res < 0 ? -1 : res > 0 ? 1 : 0;
}

bool ZOzeVuzuroVize::SortRowsByKeys(int col, int start, int end) {
    if (start >= end || col < 0) return false;
    TSortKeys keys(*this, start, end - start + 1);
    keys.Style = FSortSettings->AutoFormat   ? ssAutomatic
                 : FSortSettings->IgnoreCase ? ssAlphaNoCase
                                             : FSortSettings->DefaultFormat;
    switch (keys.Style) {
        case ssCustom:
        case ssRaw:
        case ssImages:
        case ssCheckBox: return false;
        default: break;
    }
    // What a read per comparison could see differently, or what a swap does beyond the rows.
    if (OnGetFormat || FSortSettings->SingleColumn || MergeCount() > 0 || StoreWidth() > AllColCount() ||
        FUseEnabledRows || FModifiedRows->Count() > start || end >= FSortRowXRef->Count() ||
        (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort))
        return false;
    if (FSortSettings->SortOnVirtualCells &&
        (OnGetDisplText || OnGetDisplWideText || (FGrouping && FGrouping->ShowGroupCount)))
        return false;
    // Check boxes choose their own style in the automatic one.
    if (keys.Style == ssAutomatic && (StoreObjectCount() > 0 || MouseActions().HotmailRowSelect())) {
        const int lastCol = FSortSettings->Full ? AllColCount() - 1 : col;
        for (int c = col; c <= lastCol; ++c)
            for (int r = start; r <= end; ++r) {
                const TCellType type = GetCellType(c, r);
                if (type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox ||
                    type == ctRowCheckBox)
                    return false;
            }
    }

    keys.Cols.resize(static_cast<std::size_t>(std::max(AllColCount(), col + 1)));
    // CompareRowsByColumns on keys. The partition compares the pivot with its own row (the row
    // by row sort compares it with its copy): every column ties, so only the count is kept, and
    // the columns after the sort column are read only for rows that really tie.
    auto compare = [&](int a, int b) {
        if (a == b) {
            for (int c = col;; ++c) {
                if (IsIgnoredColumn(c)) return 0;
                ++Compares;
                if (!FSortSettings->Full || c > AllColCount() - 2) return 0;
            }
        }
        for (int c = col;; ++c) {
            if (IsIgnoredColumn(c)) return 0;
            const int res = CompareSortKeys(keys, c, a, b);
            if (res != 0 || !FSortSettings->Full || c > AllColCount() - 2) return res;
        }
    };
    // SortRows on the order: order[k] is the key (and first place) of the row at start + k.
    std::vector<int> order(static_cast<std::size_t>(keys.Count));
    for (int k = 0; k < keys.Count; ++k) order[static_cast<std::size_t>(k)] = k;
    auto at = [&](int row) -> int& { return order[static_cast<std::size_t>(row - start)]; };
    const int wanted = SortDir;
    auto sortPart = [&](auto& self, int first, int last) -> void {
        while (first < last) {
            const int pivot = at(first + (last - first) / 2);
            int i = first, j = last;
            do {
                while (compare(pivot, at(i)) == wanted && i < last) ++i;
                while (compare(at(j), pivot) == wanted && first < j) --j;
                if (j >= i) {
                    if (i != j && compare(at(i), at(j)) != 0) {
                        ++Swaps;
                        std::swap(at(i), at(j));
                    }
                    ++i;
                    --j;
                }
            } while (j >= i);
            if (j - first < last - i) {
                if (first < j) self(self, first, j);
                first = i;
            } else {
                if (i < last) self(self, i, last);
                last = j;
            }
        }
    };
    sortPart(sortPart, start, end);

    // The rows, their cross-reference entries and the row the current one follows, moved once.
    TIntList& xref = *FSortRowXRef;
    std::vector<int> refs(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) refs[k] = xref.Items(start + order[k]);
    for (std::size_t k = 0; k < order.size(); ++k)
        if (xref.Items(start + static_cast<int>(k)) != refs[k])
            xref.SetItems(start + static_cast<int>(k), refs[k]);
    if (SortRow >= start && SortRow <= end)
        SortRow =
            start + static_cast<int>(std::find(order.begin(), order.end(), SortRow - start) - order.begin());
    // The blocks left to this way (its merge count missed them) are cut as the exchanges cut them.
    if (StoreObjectCount() > 0)
        for (int k = 0; k < keys.Count; ++k)
            if (order[static_cast<std::size_t>(k)] != k) SplitBlocksCutByExchange(start + k);
    PermuteRows(start, order);
    if (FRowOrder && end < static_cast<int>(FRowOrder->size())) {
        std::vector<int> held(order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            held[k] = (*FRowOrder)[static_cast<std::size_t>(start + order[k])];
        std::copy(held.begin(), held.end(), FRowOrder->begin() + start);
    }
    return true;
}

int ZOzeVuzuroVize::CompareRowsByColumns(int col, int row1, int row2) {
    for (;;) {
        if (IsIgnoredColumn(col)) return 0;
        const int res = CompareRows(col, row1, row2, FSortSettings->Direction);
        if (res != 0 || !FSortSettings->Full || col > AllColCount() - 2) return res;
        ++col;
    }
}

int ZOzeVuzuroVize::CompareRowsByIndexes(int index, int row1, int row2) {
    if (index < 0 || index >= FSortIndexes->Count()) return 0;
    const int entry = FSortIndexes->Items(index);
    const int col = entry & 0x7FFFFFFF;
    const bool descending = entry < 0;
    const int res =
        IsIgnoredColumn(col) ? 0 : CompareRows(col, row1, row2, descending ? sdDescending : sdAscending);
    if (res == 0 && FSortSettings->Full && index + 1 < FSortIndexes->Count())
        return CompareRowsByIndexes(index + 1, row1, row2);
    return descending ? -res : res;
}

int ZOzeVuzuroVize::CompareForSort(int row1, int row2, int col) {
    return FSortIndexed ? CompareRowsByIndexes(0, row1, row2) : CompareRowsByColumns(col, row1, row2);
}

bool ZOzeVuzuroVize::SortLine(int col, int row1, int row2) {
    const TSortDirection dir = SortDir < 0 ? sdDescending : sdAscending;
    for (int c = col; c < AllColCount(); ++c) {
        const int res = CompareRows(c, row1, row2, dir);
        if (res == SortDir) {
            SortSwapRows(row1, row2);
            return true;
        }
        if (res != 0) return false;
    }
    return false;
}

TColumnType ZOzeVuzuroVize::ColumnType(int col) {
    const int r1 = FixedRows(), r2 = FixedRows() + 1;
    if (HasCheckBox(col, r1) && HasCheckBox(col, r2)) return ctBoolean;
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    const int k1 = NumericTextKind(GetCellEx(col, r1), fs), k2 = NumericTextKind(GetCellEx(col, r2), fs);
    if (k1 == ntkInteger && k2 == ntkInteger) return ctNumeric;
    if (k1 == ntkFloat && k2 == ntkFloat) return ctFloat;
    return ctAlpha;
}

// ---- moving rows ---------------------------------------------------------------------------------

void ZOzeVuzuroVize::ExchangeCells(int col1, int row1, int col2, int row2) {
    const QString text = Cells(col1, row1);
    SetCells(col1, row1, Cells(col2, row2));
    SetCells(col2, row2, text);
    TCellProperties* a = GetGridObject(col1, row1);
    TCellProperties* b = GetGridObject(col2, row2);
    if (a) {
        a->SetOwnerCol(col2);
        a->SetOwnerRow(row2);
    }
    if (b) {
        b->SetOwnerCol(col1);
        b->SetOwnerRow(row1);
    }
    SetGridObject(col1, row1, b);
    SetGridObject(col2, row2, a);
}

void ZOzeVuzuroVize::SplitBlocksCutByExchange(int row, int col) {
    if (StoreObjectCount() == 0) return;
    const int first = col >= 0 ? col : 0, last = col >= 0 ? col : AllColCount() - 1;
    std::vector<std::pair<int, int>> hiddenParts;
    for (int c = first; c <= last; ++c) {
        if (!HasCellProperties(c, row) || !GetGridObject(c, row)->InBlock()) continue;
        // A block that holds cells of hidden rows (narrowed by them, down to this cell alone
        // perhaps) is a block of several rows: they keep their real rows while this one moves, so
        // the block leaves them, its hidden rows' cells too, as one of several shown rows does.
        const bool hidden = ReachesHiddenRows(c, row);
        if (!hidden && !IsMergedCell(c, row)) continue;
        // A lone column's cell leaves every block it is in; a whole row leaves those of several
        // rows, and with column 0 kept in place those that hold column 0 and the cells beside it.
        const ui::TPoint span = CellSpan(c, row);
        if (!hidden && col < 0 && span.Y == 0 && !(FSortKeepsColumn0 && BaseCell(c, row).X == 0)) continue;
        SplitShownBlockAt(c, row, hiddenParts);
    }
    SplitHiddenPartsOf(std::move(hiddenParts));
}

QString ZOzeVuzuroVize::OwnUndoValue(int col, int row) {
    return IsMergedNonBaseCell(col, row) ? Cells(col, row) : GetUndoValue(col, row);
}

void ZOzeVuzuroVize::ExchangeRowCells(int row1, int row2) {
    SplitBlocksCutByExchange(row1);
    SplitBlocksCutByExchange(row2);
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) ExchangeCells(c, row1, c, row2);
    const int h1 = RowHeights(row1), h2 = RowHeights(row2);
    if (h1 != h2) {
        SetRowHeights(row1, h2);
        SetRowHeights(row2, h1);
    }
}

namespace {
// Exchanges two entries of a flag list, growing it with zeros to reach both.
void SwapListEntries(TIntList& list, int a, int b) {
    if (a < 0 || b < 0) return;
    while (list.Count() <= std::max(a, b)) list.Insert(list.Count(), 0);
    const int x = list.Items(a), y = list.Items(b);
    list.SetItems(a, y);
    list.SetItems(b, x);
}
}  // namespace

ZOzeVuzuroVize::TRowOrderStep::TRowOrderStep(ZOzeVuzuroVize& g) : FGrid(g) {
    TZvGridUndoRedo* store = g.UndoRedo();
    if (g.FRowOrder || !store || store->Grid() != &g || store->Applying()) return;
    // The open edit is a step of its own, before this one.
    g.EndEditBeforeStructureChange();
    FStore = store;
    FStore->BeginStep();
    const int rows = g.RowCount(), cols = g.AllColCount();
    FOrder.resize(static_cast<std::size_t>(rows));
    FTexts.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        FOrder[static_cast<std::size_t>(r)] = r;
        for (int c = 0; c < cols; ++c) FTexts[static_cast<std::size_t>(r)].append(g.OwnUndoValue(c, r));
    }
    FSortBefore = g.CurrentSortState();
    g.FRowOrder = &FOrder;
}

ZOzeVuzuroVize::TRowOrderStep::~TRowOrderStep() {
    if (!FStore) return;
    FGrid.FRowOrder = nullptr;
    // A store unlinked meanwhile (by an event) hears nothing more of this grid.
    if (FGrid.UndoRedo() == FStore && FStore->Grid() == &FGrid &&
        FGrid.RowCount() == static_cast<int>(FOrder.size())) {
        const int rows = FGrid.RowCount(), cols = FGrid.AllColCount();
        int first = 0, last = rows - 1;
        while (first < rows && FOrder[static_cast<std::size_t>(first)] == first) ++first;
        while (last > first && FOrder[static_cast<std::size_t>(last)] == last) --last;
        if (first <= last) {
            std::vector<int> from;
            for (int r = first; r <= last; ++r) from.push_back(FOrder[static_cast<std::size_t>(r)] - first);
            FStore->RowsReordered(first, std::move(from));
        }
        // What the rows' move alone does not give: cells exchanged without their rows, cells put back.
        for (int r = 0; r < rows; ++r) {
            const QStringList& was = FTexts[static_cast<std::size_t>(FOrder[static_cast<std::size_t>(r)])];
            for (int c = 0; c < cols; ++c) {
                const QString before = c < was.size() ? was[c] : QString(), now = FGrid.OwnUndoValue(c, r);
                if (before != now) FStore->RegisterStateChange(c, r, before, now);
            }
        }
        // The header's sort glyph goes back and forth with the rows' order.
        FStore->SortStateChanged(FSortBefore, FGrid.CurrentSortState());
    }
    FStore->EndStep();
}

TSortState ZOzeVuzuroVize::CurrentSortState() const {
    TSortState state;
    state.Column = FSortSettings->Column;
    state.Direction = static_cast<int>(FSortSettings->Direction);
    state.Indexes = FSortIndexes->Values();
    return state;
}

void ZOzeVuzuroVize::UndoSortState(const TSortState& state) {
    FSortSettings->Column = state.Column;
    FSortSettings->Direction = static_cast<TSortDirection>(state.Direction);
    FSortIndexes->Clear();
    for (const int entry : state.Indexes) FSortIndexes->Insert(FSortIndexes->Count(), entry);
    if (FixedRows() > 0) Invalidate();
}

void ZOzeVuzuroVize::UndoReorderRows(int first, const std::vector<int>& from) {
    // by place: the offset the row there came from; by offset: its place
    const std::size_t n = from.size();
    std::vector<int> held(n), place(n);
    for (std::size_t k = 0; k < n; ++k) held[k] = place[k] = static_cast<int>(k);
    for (std::size_t k = 0; k < n; ++k) {
        const int p = place[static_cast<std::size_t>(from[k])];
        if (p == static_cast<int>(k)) continue;
        ExchangeSortRows(first + static_cast<int>(k), first + p, true);
        std::swap(held[k], held[static_cast<std::size_t>(p)]);
        place[static_cast<std::size_t>(held[k])] = static_cast<int>(k);
        place[static_cast<std::size_t>(held[static_cast<std::size_t>(p)])] = p;
    }
}

void ZOzeVuzuroVize::SortSwapRows(int row1, int row2) {
    ++Swaps;
    const TRowOrderStep step(*this);
    ExchangeSortRows(row1, row2, !FSortSettings->SingleColumn);
}

void ZOzeVuzuroVize::ExchangeSortRows(int row1, int row2, bool wholeRows) {
    TIntList& xref = *FSortRowXRef;
    if (row1 >= 0 && row2 >= 0 && row1 < xref.Count() && row2 < xref.Count()) {
        const int a = xref.Items(row1), b = xref.Items(row2);
        xref.SetItems(row1, b);
        xref.SetItems(row2, a);
    }
    if (FUseEnabledRows) SwapListEntries(*FEnabledRows, row1, row2);

    if (!wholeRows) {
        // Only the sort column's cells change places.
        const int col = FSortSettings->Column;
        if (col < 0) return;
        SplitBlocksCutByExchange(row1, col);
        SplitBlocksCutByExchange(row2, col);
        ExchangeCells(col, row1, col, row2);
        return;
    }

    ExchangeRowCells(row1, row2);
    if (FRowOrder && row1 >= 0 && row2 >= 0 && std::max(row1, row2) < static_cast<int>(FRowOrder->size()))
        std::swap((*FRowOrder)[static_cast<std::size_t>(row1)], (*FRowOrder)[static_cast<std::size_t>(row2)]);
    if (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort) {
        const int k1 = FMouseActions->RowSelectPersistent ? DisplToRealRow(row1) : row1;
        const int k2 = FMouseActions->RowSelectPersistent ? DisplToRealRow(row2) : row2;
        const std::size_t need = static_cast<std::size_t>(std::max(k1, k2) + 1);
        if (FRowSelect.size() < need) FRowSelect.resize(need, 0);
        std::swap(FRowSelect[static_cast<std::size_t>(k1)], FRowSelect[static_cast<std::size_t>(k2)]);
        for (int i = 0; i < FSelectedRows->Count(); ++i) {
            const int v = FSelectedRows->Items(i);
            if (v == k1 || v == k2) FSelectedRows->SetItems(i, v == k1 ? k2 : k1);
        }
    }
    if (FModifiedRows->Count() > std::min(row1, row2)) SwapListEntries(*FModifiedRows, row1, row2);
    if (SortRow == row1)
        SortRow = row2;
    else if (SortRow == row2)
        SortRow = row1;
}

void ZOzeVuzuroVize::InitSortXRef() {
    FSortRowXRef->Clear();
    for (int i = 0; i < RowCount(); ++i) FSortRowXRef->Insert(i, i);
}

void ZOzeVuzuroVize::CopyToSortScratch(int row) {
    const int scratch = SortScratchRow();
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) {
        SetCells(c, scratch, SortText(c, row));
        SetGridObject(c, scratch, GetGridObject(c, row));
    }
    const int key = FMouseActions->RowSelectPersistent ? DisplToRealRow(row) : row;
    FSortPivotSelected = key >= 0 && key < static_cast<int>(FRowSelect.size()) &&
                         FRowSelect[static_cast<std::size_t>(key)] != 0;
}

void ZOzeVuzuroVize::EmptySortScratch() {
    // The slots are copies of the pivot row's: dropped, never freed.
    const int scratch = SortScratchRow();
    const int cols = AllColCount();
    for (int c = 0; c < cols; ++c) {
        if (!Cells(c, scratch).isEmpty()) SetCells(c, scratch, QString());
        if (GetGridObject(c, scratch)) SetGridObject(c, scratch, nullptr);
    }
}

// The quicksort of rows start..end. Each partition compares against the pivot's copy; the part
// on one side is sorted by a call, the other by the loop, the smaller one always by the call, so
// the calls nest at most log2(rows) deep.
void ZOzeVuzuroVize::SortRows(int col, int start, int end) {
    while (start < end) {
        CopyToSortScratch(start + (end - start) / 2);
        const int pivot = SortScratchRow();
        const int wanted = FSortIndexed ? 1 : SortDir;
        int i = start, j = end;
        do {
            while (CompareForSort(pivot, i, col) == wanted && i < end) ++i;
            while (CompareForSort(j, pivot, col) == wanted && start < j) --j;
            if (j >= i) {
                if (i != j && (FSortIndexed || CompareForSort(i, j, col) != 0)) SortSwapRows(i, j);
                ++i;
                --j;
            }
        } while (j >= i);
        if (j - start < end - i) {
            if (start < j) SortRows(col, start, j);
            start = i;
        } else {
            if (i < end) SortRows(col, i, end);
            end = j;
        }
    }
}

void ZOzeVuzuroVize::QuickSort(int col, int left, int right) {
    const TRowOrderStep step(*this);
    const bool indexed = FSortIndexed;
    TExitAction restore([&] {
        EmptySortScratch();
        FSortIndexed = indexed;
    });
    FSortIndexed = false;
    SortDir = FSortSettings->Direction == sdDescending ? -1 : 1;
    if (!SortRowsByKeys(col, left, right)) SortRows(col, left, right);
}

void ZOzeVuzuroVize::QuickSortIndexed(int left, int right) {
    const TRowOrderStep step(*this);
    const bool indexed = FSortIndexed;
    TExitAction restore([&] {
        EmptySortScratch();
        FSortIndexed = indexed;
    });
    FSortIndexed = true;
    SortRows(-1, left, right);
}

// ---- the sorts --------------------------------------------------------------------------------------

// What every sort does around its quicksort: column 0 kept in place with NormalCellsOnly, the
// largest row count, ClearTextOnly (cleared for the plain and group sorts), the top row with
// KeepScrollOnSort, the update bracket; then the current row: the row that was current follows
// its row with MoveRowOnSort (the plain sort only without disjunct row selection).
template <class Body>
void ZOzeVuzuroVize::RunSort(bool indexed, bool group, Body body) {
    // Around everything below: column 0 put back is part of the step.
    const TRowOrderStep step(*this);
    const bool plain = !indexed && !group;
    const bool keepCol0 = FSortSettings->NormalCellsOnly && FixedCols() > 0;
    QStringList col0Texts;
    std::vector<TCellProperties*> col0Objects;
    if (keepCol0) {
        for (int r = 0; r < RowCount(); ++r) {
            col0Texts.append(Cells(0, r));
            col0Objects.push_back(GetGridObject(0, r));
        }
    }
    const int savedTop = TopRow();
    const bool savedClearTextOnly = ClearTextOnly;
    if (plain || group) ClearTextOnly = false;
    const int savedMax = FMaxRowCount;
    const int savedRow = Row();
    const bool moveRow = FNavigation->MoveRowOnSort && (!plain || !FMouseActions->DisjunctRowSelect());
    SortRow = savedRow;

    TUpdateBracket bracket(*this);
    const bool keptColumn0 = FSortKeepsColumn0;
    FSortKeepsColumn0 = keepCol0;
    TExitAction restore([&] {
        FSortKeepsColumn0 = keptColumn0;
        EmptySortScratch();
        FMaxRowCount = savedMax;
        if (keepCol0) {
            for (int r = 0; r < static_cast<int>(col0Objects.size()); ++r) {
                SetCells(0, r, col0Texts[r]);
                TCellProperties* props = col0Objects[static_cast<std::size_t>(r)];
                if (props) props->SetOwnerRow(r);
                SetGridObject(0, r, props);
            }
        }
        if (FNavigation->KeepScrollOnSort) SetTopRow(savedTop);
        ClearTextOnly = savedClearTextOnly;
    });
    body();
    if (!(plain && FMouseActions->DisjunctRowSelect())) {
        if (moveRow) {
            if (SortRow >= FixedRows() && SortRow < RowCount() && SortRow != Row()) SetRow(SortRow);
        } else if (savedRow >= FixedRows() && savedRow < RowCount() && savedRow != Row()) {
            SetRow(savedRow);
        }
    }
    if (plain && !FNavigation->MoveRowOnSort && OnRowChanged) OnRowChanged(this, savedRow, Row());
}

void ZOzeVuzuroVize::QSort() {
    if (FSortSettings->Column < 0) return;
    if (RowCount() != FSortRowXRef->Count()) InitSortXRef();
    FSortIndexes->Clear();
    RunSort(false, false,
            [this] { QuickSort(FSortSettings->Column, FixedRows(), RowCount() - FFixedFooters - 1); });
}

void ZOzeVuzuroVize::QSortIndexed() {
    if (RowCount() != FSortRowXRef->Count()) InitSortXRef();
    if (FSortIndexes->Count() == 0) throw VEvuDiraVeduz("No indexes specified for indexed sort");
    RunSort(true, false, [this] { QuickSortIndexed(FixedRows(), RowCount() - FFixedFooters - 1); });
}

void ZOzeVuzuroVize::QSortGroup() {
    if (FSortSettings->Column < 0) return;
    if (RowCount() != FSortRowXRef->Count()) InitSortXRef();
    RunSort(false, true, [this] {
        const int last = RowCount() - FFixedFooters - 1;
        int deepest = -1;
        for (int r = FixedRows(); r <= last; ++r)
            if (IsNode(r)) deepest = std::max(deepest, GetNodeLevel(r));
        for (int e = FixedRows(); e <= last && deepest >= 0; ++e) {
            if (!IsNode(e) || GetNodeState(e) || GetNodeLevel(e) != deepest) continue;
            const int span = GetNodeSpan(e);
            if (span > 2) QuickSort(FSortSettings->Column, e + 1, std::min(e + span - 1, last));
        }
    });
}

void ZOzeVuzuroVize::QSortGroupIndexed() {
    if (RowCount() != FSortRowXRef->Count()) InitSortXRef();
    RunSort(true, true, [this] {
        const int last = RowCount() - FFixedFooters - 1;
        int deepest = -1;
        for (int r = FixedRows(); r <= last; ++r)
            if (IsNode(r)) deepest = std::max(deepest, GetNodeLevel(r));
        for (int e = FixedRows(); e <= last && deepest >= 0; ++e) {
            if (!IsNode(e) || GetNodeState(e) || GetNodeLevel(e) != deepest) continue;
            const int span = GetNodeSpan(e);
            if (span > 2) QuickSortIndexed(e + 1, std::min(e + span - 1, last));
        }
    });
}

void ZOzeVuzuroVize::Sort(int col, TSortDirection direction) {
    FSortSettings->Column = col;
    FSortSettings->Direction = direction;
    QSort();
}

void ZOzeVuzuroVize::SortByColumn(int col) {
    if (RowCount() <= 1) return;
    FSortSettings->Column = col;
    QSort();
}

// ---- back to the unsorted order -------------------------------------------------------------------

void ZOzeVuzuroVize::QUnSort() {
    // The cross reference describes the rows as they were at the last sort; rows added or
    // removed since leave it without meaning, and the order stays as it is.
    if (FSortRowXRef->Count() != RowCount()) return;
    const TRowOrderStep step(*this);
    TIntList& ux = *FUnSortRowXRef;
    ux.Clear();
    for (int v : FSortRowXRef->Values()) ux.Insert(ux.Count(), v);

    const bool keepCol0 = FSortSettings->NormalCellsOnly && FixedCols() > 0;
    QStringList col0Texts;
    std::vector<TCellProperties*> col0Objects;
    if (keepCol0) {
        for (int r = 0; r < RowCount(); ++r) {
            col0Texts.append(Cells(0, r));
            col0Objects.push_back(GetGridObject(0, r));
        }
    }
    TUpdateBracket bracket(*this);
    const bool keptColumn0 = FSortKeepsColumn0;
    FSortKeepsColumn0 = keepCol0;
    TExitAction restore([&] {
        FSortKeepsColumn0 = keptColumn0;
        for (int r = 0; r < static_cast<int>(col0Objects.size()); ++r) {
            SetCells(0, r, col0Texts[r]);
            TCellProperties* props = col0Objects[static_cast<std::size_t>(r)];
            if (props) props->SetOwnerRow(r);
            SetGridObject(0, r, props);
        }
    });

    // A quicksort on the cross-reference values; the rows follow every exchange.
    std::vector<std::pair<int, int>> pending{{0, RowCount() - 1}};
    while (!pending.empty()) {
        auto [start, end] = pending.back();
        pending.pop_back();
        while (start < end) {
            const int pivot = ux.Items(start + (end - start) / 2);
            int i = start, j = end;
            do {
                while (ux.Items(i) < pivot) ++i;
                while (ux.Items(j) > pivot) --j;
                if (i <= j) {
                    const int a = ux.Items(i), b = ux.Items(j);
                    if (a != b) {
                        SortSwapRows(i, j);
                        ux.SetItems(i, b);
                        ux.SetItems(j, a);
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - start < end - i) {
                if (start < j) pending.emplace_back(start, j);
                start = i;
            } else {
                if (i < end) pending.emplace_back(i, end);
                end = j;
            }
        }
    }
    if (FSortSettings->IndexShow) FSortIndexes->Clear();
}

}  // namespace grid
