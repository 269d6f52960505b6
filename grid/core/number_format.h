#pragma once
// Spreadsheet number formats: a cell value shown through a format code of the workbook kind
// ("#,##0.00;[Red](0.00);\"zero\";@", "[h]:mm", "dd/mm/yyyy", "[$€-407]0.00", conditions such as
// "[<0]"). The grid uses it for cells whose format an event chooses; it needs nothing else of the
// grid.
#include <QString>

#include <cstdint>
#include <variant>

#include "platform/rtl/format_settings.h"

namespace grid {

// The kinds of value a format code can be given.
struct TCellNull {};
// A currency amount in ten-thousandths.
struct TCellCurrency {
    int64_t scaled = 0;
};
// Days from 30 December 1899, the fraction being the time of day.
struct TCellDateTime {
    double days = 0;
};
// A value of a kind the formats do not know, shown as its text.
struct TCellOtherValue {
    QString text;
};
// Empty (monostate), null, an integer of any width, a float, currency, a date-time, a string, a
// Boolean or another kind.
using TCellValue = std::variant<std::monostate, TCellNull, int64_t, double, TCellCurrency, TCellDateTime,
                                QString, bool, TCellOtherValue>;

// The text of `value` under the format code `format`, with the separators, names and designators
// of `fs`. Every failure becomes a text ("###################" when no section applies to a
// number, a date-time is negative or an elapsed time exceeds 64 bits, "##" for a date the
// calendar cannot hold, the value's plain
// text for a section nothing can read) except a digit pattern or elapsed-time token longer than
// rtl::kMaxFloatFormat, which raises rtl::EConvertError "Format string too long".
QString FormatCellValue(const TCellValue& value, const QString& format, const rtl::FormatSettings& fs);

}  // namespace grid
