#pragma once
// The wide-text cell codec. A cell text that begins with the mark "|\" holds, after the mark, each
// UTF-16 unit of a wide text as two characters: the unit's high byte, then its low byte. Such a
// text survives every path that treats cell strings as byte-sized characters.
#include <QString>

namespace grid {

// The mark followed by two characters per unit; an empty text gives the mark alone.
QString EncodeWideCellText(const QString& wide);
// A text with the mark read back in pairs (an odd last character is ignored); any other text
// unchanged. A pair with a character above U+00FF cannot come from the encoder, and gives U+FFFD.
QString DecodeWideCellText(const QString& text);

}  // namespace grid
