#pragma once
// Rich text as the rich edit keeps it: a QTextDocument whose character and paragraph formats
// carry the values RTF speaks in (face name as written, size in half points, vertical offset and
// indents in twips) next to what Qt lays out and draws with. The reader takes RTF from outside
// (cells, files, the clipboard) and never fails: what it cannot use it skips, and malformed data
// ends the reading with the text read so far. The writer writes what the reader reads.
#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

class QTextDocument;
class QTextBlockFormat;

namespace ui {

// Where text sits relative to the baseline: raised or lowered by the offset, or set as a smaller
// superscript or subscript (RTF's \super and \sub).
enum TScriptKind : std::uint8_t { skNormal, skSuperscript, skSubscript };

// One character format in RTF's terms.
struct TRichCharFormat {
    QString Name = QStringLiteral("Tahoma");
    int HalfPoints = 16;  // 8 pt
    TFontStyles Style = 0;
    TColor Color = clNone;      // clNone: the automatic text colour (the control's font colour)
    TColor BackColor = clNone;  // clNone: no background
    int OffsetTwips = 0;        // positive raises, negative lowers
    TScriptKind Script = skNormal;

    friend bool operator==(const TRichCharFormat&, const TRichCharFormat&) = default;
    // The Qt format that lays out and draws it (fonts sized in pixels at 96 per inch, the face
    // through the kernel's face substitution), carrying these values too.
    QTextCharFormat ToQt() const;
    // Read back from a Qt format; values a format lacks come from `base`.
    static TRichCharFormat FromQt(const QTextCharFormat& f, const TRichCharFormat& base);
};

// One paragraph format: alignment and the indents in twips.
struct TRichParaFormat {
    Qt::Alignment Align = Qt::AlignLeft;  // AlignLeft, AlignHCenter, AlignRight or AlignJustify
    int LeftTwips = 0, RightTwips = 0, FirstTwips = 0;
    friend bool operator==(const TRichParaFormat&, const TRichParaFormat&) = default;
    void ApplyTo(QTextBlockFormat& f) const;
    static TRichParaFormat FromQt(const QTextBlockFormat& f);
};

// Limits of the reader on outside input.
inline constexpr int RtfMaxDepth = 200;        // deeper groups are skipped whole
inline constexpr int RtfMaxHalfPoints = 3276;  // \fs above this is held to it

// True when the bytes start with "{\rtf" (the test that picks RTF over plain text).
bool IsRtf(const QByteArray& data);

// Replaces the document's content with the RTF's; `defaults` is the format of text the RTF does
// not format (\plain goes back to it, sized 12 pt as RTF's own default unless \fs says).
void ReadRtf(const QByteArray& data, QTextDocument& doc, const TRichCharFormat& defaults);
// The document (or the characters [from, to) of it) as RTF: a font and a colour table, one
// \par per paragraph break, characters above 127 as \uN with a "?" fallback.
QByteArray WriteRtf(const QTextDocument& doc, const TRichCharFormat& defaults, int from = 0, int to = -1);

}  // namespace ui
