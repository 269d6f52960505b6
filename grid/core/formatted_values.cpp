// The displayed text of a cell: the stored text, or a number shown through a printf-style or a
// spreadsheet number format that the OnGetFloatFormat event chooses cell by cell.
#include <cmath>

#include "grid/core/number_format.h"
#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/format_settings.h"

namespace grid {

QString ZOzeVuzuroVize::GetFormattedCell(int col, int row) {
    const QString text = GetCellEx(col, row);
    if (!OnGetFloatFormat) return text;
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    const int kind = NumericTextKind(text, fs);
    bool isFloat = kind == ntkInteger || kind == ntkFloat || kind == ntkScientific;
    if (!isFloat) return text;
    QString format = FloatFormat;
    OnGetFloatFormat(this, col, row, isFloat, format);
    if (!isFloat || format.isEmpty()) return text;
    try {
        const double value = CellFloat(col, row);
        if (FFormatType == ftExcel) return FormatCellValue(TCellValue(value), format, fs);
        const std::u16string f = format.toStdU16String();
        // An integer format takes the value rounded, halves to the even neighbour.
        if (format.contains(u'd'))
            return QString::fromStdU16String(
                rtl::Format(f, {static_cast<long long>(std::nearbyint(value))}, fs));
        return QString::fromStdU16String(rtl::Format(f, {static_cast<long double>(value)}, fs));
    } catch (const std::exception&) {
        // A format that does not fit the value leaves the stored text.
        return text;
    }
}

}  // namespace grid
