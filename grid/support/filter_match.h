#pragma once
// Whether a cell text satisfies a filter condition typed by a user or set by a program, for
// example 'ab*', '>10', '>=1/1/2015 & <1/2/2015', '!*x*' or '(a*|b*)&*z'.
//
// An expression joins terms with "&" (and) and "|", ";" or "^" (or), strictly from left to right
// with equal rank ('a|b&c' is (a or b) and c), and allows parenthesised groups; an unmatched "("
// closes at the end of the expression. A term is a condition, or '""' (the empty-cell test). A
// condition is a comparison (">", ">=", "<", "<=", joined into a range by "&" or "^"), a negation
// "!" or a wildcard pattern with "*", "?" and double quotes. Comparisons are numeric when both
// sides are numbers under the settings' separators, by date when both are dates of the short date
// format, else ordinal on the whole texts. A condition that is no valid comparison is matched as
// a pattern. The cell text is used as given, neither trimmed nor decoded. Pure functions of their
// arguments; the settings are the locale values of the grid.
#include <QString>

#include "platform/rtl/format_settings.h"

namespace grid {

// Entry point of the filters.
bool MatchFilterExpression(const QString& expression, const QString& text, bool caseSensitive,
                           const rtl::FormatSettings& fs);
// Entry point of the multi-condition find, and the evaluator of each term of an expression.
bool MatchFilterTerm(const QString& term, const QString& text, bool caseSensitive,
                     const rtl::FormatSettings& fs);
// On texts already case-folded.
bool MatchFilterCondition(const QString& condition, const QString& text, const rtl::FormatSettings& fs);

// The text without the blanks that stand outside double quotes (a unit is outside when an even
// number of double quotes stand before it and at it).
QString RemoveUnquotedSpaces(const QString& text);
// The position of the first ")" at which as many "(" as ")" have been seen; 0 when none.
int MatchingParenPos(const QString& text);
// The first unit of the set outside double quotes, with its position; U+0000 and -1 when none.
QChar FirstSetCharOutsideQuotes(const QString& characterSet, const QString& text, int& position);
bool CharInCharSet(QChar c, const QString& characterSet);
// Each decimal separator made "." and each thousands separator removed.
QString NormalizeDecimalText(const QString& text, const rtl::FormatSettings& fs);

}  // namespace grid
