/*
 * Turns each UTF-16 unit into two characters of at most U+00FF behind a two-character mark, and
 * joins such pairs again.
 */
#include "grid/support/wide_text.h"

namespace grid {

QString EncodeWideCellText(const QString& wide) {
    QString out;
    out.reserve(2 + 2 * wide.size());
    out += QStringLiteral("|\\");
    for (const QChar c : wide) {
        out += QChar(static_cast<char16_t>(c.unicode() >> 8));
        out += QChar(static_cast<char16_t>(c.unicode() & 0xFF));
    }
    return out;
}

QString DecodeWideCellText(const QString& text) {
    if (!text.startsWith(QStringLiteral("|\\"))) return text;
    QString out;
    out.reserve((text.size() - 2) / 2);
    // Pairs start after the mark: U+4E2D was stored as U+004E, U+002D and comes back as 0x4E << 8
    // | 0x2D.
    for (qsizetype i = 2; i + 1 < text.size(); i += 2) {
        const char16_t high = text[i].unicode(), low = text[i + 1].unicode();
        out += high > 0xFF || low > 0xFF ? QChar(0xFFFD) : QChar(static_cast<char16_t>(high << 8 | low));
    }
    return out;
}

}  // namespace grid
