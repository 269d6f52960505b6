#pragma once
// Cell texts for the grid's fuzz targets. The first byte chooses the settings and flags; with its
// top bit set the rest is read as UTF-16 units (little-endian pairs, so #0 and unpaired surrogates
// occur), else as UTF-8 (malformed sequences become U+FFFD), which keeps seed files readable.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/rtl/format_settings.h"

namespace gridfuzz {

inline QString Text(const std::uint8_t* data, std::size_t size, bool wide) {
    if (!wide) return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString out;
    out.reserve(static_cast<qsizetype>(size / 2));
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    return out;
}

// Day-first with '.' and ','; month-first with ',' and '.' and a no-break space for thousands;
// year-first with '-' between date parts; a short date format lacking the year.
inline rtl::FormatSettings Settings(std::uint8_t flags) {
    rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    switch (flags & 3) {
        case 1:
            fs.DecimalSeparator = u',';
            fs.ThousandSeparator = u'\u00A0';
            fs.DateSeparator = u'.';
            fs.ShortDateFormat = "mm/dd/yyyy";
            break;
        case 2:
            fs.ThousandSeparator = 0;
            fs.DateSeparator = u'-';
            fs.TimeSeparator = u'.';
            fs.ShortDateFormat = "yyyy/mm/dd";
            break;
        case 3: fs.ShortDateFormat = "dd/mm"; break;
        default: break;
    }
    return fs;
}

}  // namespace gridfuzz
