#include "grid/support/filter_match.h"

#include <cstdint>
#include <string>
#include <vector>

#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"

namespace grid {
namespace {

// The wildcard match of a pattern against a subject. A "*" asks whether the rest of the pattern
// matches some suffix of the subject; the answers are kept per (pattern position after a run of
// stars, subject position), so a pattern with many stars costs at most patterns × subject
// positions instead of growing exponentially.
class WildcardMatch {
public:
    WildcardMatch(QStringView pattern, QStringView subject) : FPattern(pattern), FSubject(subject) {}

    bool Run() { return Match(0, 0); }

private:
    bool Match(qsizetype pi, qsizetype si) {
        const qsizetype np = FPattern.size(), ns = FSubject.size();
        bool negate = false, quote = false, result = false;
        while (true) {
            if (pi == np) {
                result = si == ns;
                break;
            }
            const QChar c = FPattern[pi];
            if (c == u'!') {
                negate = true;
                quote = false;
                ++pi;
            } else if (c == u'"' && !quote) {
                quote = true;
                ++pi;
            } else if (c == u'*') {
                while (pi < np && FPattern[pi] == u'*') ++pi;
                result = false;
                for (qsizetype start = ns; start >= si && !result; --start) result = Suffix(pi, start);
                break;
            } else if (c == u'?') {
                if (si >= ns) break;
                ++pi;
                ++si;
            } else {
                // A literal, or the second of two double quotes, which stands for one.
                quote = false;
                if (si >= ns || FSubject[si] != c) break;
                ++pi;
                ++si;
            }
        }
        return negate ? !result : result;
    }

    bool Suffix(qsizetype pi, qsizetype si) {
        if (FRuns < 0) {
            // Only a pattern with two or more runs of stars asks the same question twice.
            FRuns = 0;
            for (qsizetype i = 0; i < FPattern.size(); ++i) {
                if (FPattern[i] == u'*' && (i + 1 == FPattern.size() || FPattern[i + 1] != u'*')) ++FRuns;
            }
            if (FRuns > 1) {
                // The tables of the thread's previous match are reused (a match never starts another).
                Entries().assign(static_cast<size_t>(FPattern.size()) + 1, -1);
                int run = 0;
                for (qsizetype i = 0; i < FPattern.size(); ++i) {
                    if (FPattern[i] == u'*' && (i + 1 == FPattern.size() || FPattern[i + 1] != u'*'))
                        Entries()[static_cast<size_t>(i) + 1] = run++;
                }
                Memo().assign(static_cast<size_t>(FRuns) * static_cast<size_t>(FSubject.size() + 1), -1);
            }
        }
        if (FRuns <= 1) return Match(pi, si);
        const size_t key = static_cast<size_t>(Entries()[static_cast<size_t>(pi)]) *
                               static_cast<size_t>(FSubject.size() + 1) +
                           static_cast<size_t>(si);
        int8_t& known = Memo()[key];
        if (known < 0) known = Match(pi, si) ? 1 : 0;
        return Memo()[key] == 1;
    }

    static std::vector<int>& Entries() {
        thread_local std::vector<int> entries;
        return entries;
    }
    static std::vector<int8_t>& Memo() {
        thread_local std::vector<int8_t> memo;
        return memo;
    }

    QStringView FPattern, FSubject;
    int FRuns = -1;
};

// The text with invariant separators (NormalizeDecimalText) converted as a whole; a date is no
// number. The conversion accepts ASCII only, so any other unit fails at once.
bool IsNumeric(const QString& text, double& value, const rtl::FormatSettings& fs) {
    static const rtl::FormatSettings invariant = rtl::FormatSettings::Invariant();
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        if (fs.DecimalSeparator != 0 && c.unicode() == fs.DecimalSeparator)
            ascii += '.';
        else if (fs.ThousandSeparator != 0 && c.unicode() == fs.ThousandSeparator)
            continue;
        else if (c.unicode() > 0x7F || c.unicode() == 0)
            return false;
        else
            ascii += static_cast<char>(c.unicode());
    }
    rtl::TDateTime date = 0;
    return rtl::TryStrToFloat(ascii, value, invariant) && !ParseShortDateText(text, date, fs);
}

// Cell text against comparison value: numbers, else dates, else the texts ordinally.
int CompareWithValue(const QString& text, const QString& value, const rtl::FormatSettings& fs) {
    double a = 0, b = 0;
    if (IsNumeric(text, a, fs) && IsNumeric(value, b, fs)) return a < b ? -1 : a > b ? 1 : 0;
    rtl::TDateTime da = 0, db = 0;
    if (ParseShortDateText(text, da, fs) && ParseShortDateText(value, db, fs))
        return da < db ? -1 : da > db ? 1 : 0;
    const int c = QString::compare(text, value, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The comparison value after the operator at opIndex: an "=" right after it makes the comparison
// inclusive; blanks are skipped; the value ends at a blank outside double quotes (any blank when
// anyBlankEnds), or at "&" or "|" outside double quotes; a double quote at either end is dropped.
QString ComparisonValue(const QString& condition, qsizetype opIndex, bool anyBlankEnds, bool& orEqual) {
    const qsizetype n = condition.size();
    qsizetype i = opIndex + 1;
    orEqual = i < n && condition[i] == u'=';
    if (orEqual) ++i;
    while (i < n && condition[i] == u' ') ++i;
    const qsizetype start = i;
    bool inQuotes = false;
    for (; i < n; ++i) {
        const QChar c = condition[i];
        if (c == u'"') inQuotes = !inQuotes;
        if (c == u' ' && (anyBlankEnds || !inQuotes)) break;
        if ((c == u'&' || c == u'|') && !inQuotes) break;
    }
    QString value = condition.mid(start, i - start);
    if (value.startsWith(u'"')) value.remove(0, 1);
    if (value.endsWith(u'"')) value.chop(1);
    return value;
}

const QString& ExpressionOperators() {
    static const QString ops = QStringLiteral("(;^&|");
    return ops;
}

}  // namespace

bool MatchFilterCondition(const QString& condition, const QString& text, const rtl::FormatSettings& fs) {
    bool greater = true, less = true, hasGreater = false, hasLess = false, orEqual = false;
    const qsizetype gt = condition.indexOf(u'>');
    if (gt >= 0) {
        const int c = CompareWithValue(text, ComparisonValue(condition, gt, false, orEqual), fs);
        greater = orEqual ? c >= 0 : c > 0;
        hasGreater = true;
    }
    const qsizetype lt = condition.indexOf(u'<');
    if (lt >= 0) {
        const int c = CompareWithValue(text, ComparisonValue(condition, lt, true, orEqual), fs);
        less = orEqual ? c <= 0 : c < 0;
        hasLess = true;
    }
    if (condition.contains(u'!')) {
        if (gt < 0) hasGreater = true;
        if (lt < 0) hasLess = true;
    }
    if (condition.contains(u'^') && (hasGreater || hasLess)) return greater || less;
    if (condition.contains(u'&') && hasGreater && hasLess) return greater && less;
    if (gt >= 0 && greater) return true;
    if (lt >= 0 && less) return true;
    return WildcardMatch(condition, text).Run();
}

bool MatchFilterTerm(const QString& term, const QString& text, bool caseSensitive,
                     const rtl::FormatSettings& fs) {
    if (term == QStringLiteral("\"\"")) return text.isEmpty();
    if (caseSensitive) return MatchFilterCondition(term, text, fs);
    return MatchFilterCondition(UpperCaseText(term), UpperCaseText(text), fs);
}

bool MatchFilterExpression(const QString& expression, const QString& text, bool caseSensitive,
                           const rtl::FormatSettings& fs) {
    QString e = RemoveUnquotedSpaces(TrimBlanksAndControls(expression));
    if (e.startsWith(u'=')) e.remove(0, 1);
    QChar previous(0);
    bool result = true;
    // Operands are evaluated only when they can change the result (the matcher is pure).
    auto combine = [&](const auto& value) {
        if (previous.unicode() == 0)
            result = value();
        else if (previous == u'&')
            result = result && value();
        else if (previous == u';' || previous == u'^' || previous == u'|')
            result = result || value();
    };
    int pos = -1;
    for (QChar op; (op = FirstSetCharOutsideQuotes(ExpressionOperators(), e, pos)).unicode() != 0;
         previous = op) {
        if (e.startsWith(u'(')) {
            const int close = MatchingParenPos(e);
            QString inside;
            if (close == 0) {
                // No matching ")": the group runs to the end of the expression.
                inside = e.mid(1);
                e.clear();
            } else {
                inside = e.mid(1, close - 2);
                e.remove(0, close);
            }
            combine([&] { return MatchFilterExpression(inside, text, caseSensitive, fs); });
            op = u'(';
        } else {
            const QString term = e.left(pos - 1);
            e.remove(0, pos);
            combine([&] { return MatchFilterTerm(term, text, caseSensitive, fs); });
        }
    }
    combine([&] { return MatchFilterTerm(e, text, caseSensitive, fs); });
    return result;
}

QString RemoveUnquotedSpaces(const QString& text) {
    if (!text.contains(u' ')) return text;
    QString out;
    out.reserve(text.size());
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == u'"') inQuotes = !inQuotes;
        if (c != u' ' || inQuotes) out += c;
    }
    return out;
}

int MatchingParenPos(const QString& text) {
    int open = 0, close = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'(')
            ++open;
        else if (text[i] == u')' && ++close == open)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QChar FirstSetCharOutsideQuotes(const QString& characterSet, const QString& text, int& position) {
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && CharInCharSet(c, characterSet)) {
            position = static_cast<int>(i) + 1;
            return c;
        }
    }
    position = -1;
    return QChar(0);
}

bool CharInCharSet(QChar c, const QString& characterSet) {
    return characterSet.contains(c);
}

QString NormalizeDecimalText(const QString& text, const rtl::FormatSettings& fs) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (fs.DecimalSeparator != 0 && c.unicode() == fs.DecimalSeparator)
            out += u'.';
        else if (fs.ThousandSeparator == 0 || c.unicode() != fs.ThousandSeparator)
            out += c;
    }
    return out;
}

}  // namespace grid
