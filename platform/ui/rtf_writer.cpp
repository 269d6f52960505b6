// The RTF writer: what the reader reads, in 7-bit text. Each run states its whole character
// format after \plain, so a run never depends on the one before it.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <vector>

#include "platform/ui/rtf.h"

namespace ui {

namespace {

// A stretch of text in one format, already cut to the requested range.
struct TRun {
    TRichCharFormat Format;
    QString Text;
};

struct TParagraph {
    TRichParaFormat Format;
    std::vector<TRun> Runs;
};

// Words such as \tab end in a space, which the reader consumes; without it a following letter
// would join the word.
void AppendText(QByteArray& out, const QString& text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\u2028') {
            out += "\\line ";
        } else if (c == u'\u00A0') {
            out += "\\~";
        } else if (c == u'\u00AD') {
            out += "\\-";
        } else if (c == u'\u2011') {
            out += "\\_";
        } else if (c < 0x20) {
            // control characters have no place in the text
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // \uN takes a signed 16-bit number; "?" stands in for readers without Unicode.
            out += "\\u" +
                   QByteArray::number(c > 0x7FFF ? static_cast<int>(c) - 0x10000 : static_cast<int>(c)) + '?';
        }
    }
}

}  // namespace

// Writes the characters from "from" up to but not including "to"; a negative "to" means the end.
// Two passes are needed because the font and colour tables stand before the text that refers to
// them.
QByteArray WriteRtf(const QTextDocument& doc, const TRichCharFormat& defaults, int from, int to) {
    // Qt counts the separator of the last block as a character, so an empty document has a count
    // of 1 and a length of 0.
    const int length = std::max(0, doc.characterCount() - 1);
    from = std::clamp(from, 0, length);
    to = to < 0 ? length : std::clamp(to, from, length);

    // The paragraphs and runs of the range, and the fonts and colours they use.
    std::vector<TParagraph> paragraphs;
    // The default font is entry 0, the one \deff0 names.
    QStringList fonts{defaults.Name};
    std::vector<TColor> colors;
    // Returns a colour's number in the table, adding it if new. 0 stands for clNone and matches
    // the empty first entry. Every colour is registered while runs are collected, so the calls
    // made when writing only look up and cannot add to a table already written.
    auto colorIndex = [&](TColor c) {
        if (c == clNone) return 0;
        const TColor rgb = ColorToRGB(c) & 0xFFFFFF;
        const auto it = std::find(colors.begin(), colors.end(), rgb);
        if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
        colors.push_back(rgb);
        return static_cast<int>(colors.size());
    };
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        TParagraph p;
        p.Format = TRichParaFormat::FromQt(b.blockFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A fragment at position 10 with length 8 and a range of 12 to 15 give start 12 and
            // stop 15, so mid(2, 3) is kept.
            const int start = std::max(from, f.position()), stop = std::min(to, f.position() + f.length());
            if (start >= stop) continue;
            TRun r{TRichCharFormat::FromQt(f.charFormat(), defaults),
                   f.text().mid(start - f.position(), stop - start)};
            if (!fonts.contains(r.Format.Name)) fonts.append(r.Format.Name);
            colorIndex(r.Format.Color);
            colorIndex(r.Format.BackColor);
            p.Runs.push_back(std::move(r));
        }
        paragraphs.push_back(std::move(p));
        // A block's length includes its separator. With 5 characters at position 0 the length is
        // 6: "to" at 5 stops here, but "to" at 6 includes the break, so the next block joins as an
        // empty paragraph and a \par is written.
        if (b.position() + b.length() > to) break;
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        // Font names are read as bytes: Latin-1 as \'hh, other characters as "?".
        for (const QChar ch : fonts[i]) {
            const char16_t c = ch.unicode();
            // A ";" inside the name would end the font entry early when read back.
            if (c == u';' || c < 0x20) continue;
            if (c == u'\\' || c == u'{' || c == u'}') out += '\\';
            if (c < 0x80)
                out += static_cast<char>(c);
            else if (c <= 0xFF)
                out += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
            else
                out += '?';
        }
        out += ";}";
    }
    // The lone ";" is entry 0, without a colour, so the first real colour has number 1.
    out += "}{\\colortbl ;";
    for (TColor c : colors)
        out += "\\red" + QByteArray::number(c & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) +
               "\\blue" + QByteArray::number((c >> 16) & 0xFF) + ';';
    out += "}\r\n";
    for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
        const TParagraph& p = paragraphs[pi];
        // \pard clears the previous paragraph's settings, which is why indents of 0 need not be
        // written.
        out += "\\pard";
        out += p.Format.Align == Qt::AlignHCenter   ? "\\qc"
               : p.Format.Align == Qt::AlignRight   ? "\\qr"
               : p.Format.Align == Qt::AlignJustify ? "\\qj"
                                                    : "\\ql";
        if (p.Format.LeftTwips) out += "\\li" + QByteArray::number(p.Format.LeftTwips);
        if (p.Format.RightTwips) out += "\\ri" + QByteArray::number(p.Format.RightTwips);
        if (p.Format.FirstTwips) out += "\\fi" + QByteArray::number(p.Format.FirstTwips);
        for (const TRun& r : p.Runs) {
            const TRichCharFormat& f = r.Format;
            // Every run's font was registered in the first pass, so indexOf finds it.
            out += "\\plain\\f" + QByteArray::number(fonts.indexOf(f.Name)) + "\\fs" +
                   QByteArray::number(f.HalfPoints);
            if (f.Style & fsBold) out += "\\b";
            if (f.Style & fsItalic) out += "\\i";
            if (f.Style & fsUnderline) out += "\\ul";
            if (f.Style & fsStrikeOut) out += "\\strike";
            if (f.Color != clNone) out += "\\cf" + QByteArray::number(colorIndex(f.Color));
            if (f.BackColor != clNone) out += "\\highlight" + QByteArray::number(colorIndex(f.BackColor));
            // \up and \dn count half points (10 twips each).
            if (f.OffsetTwips > 0) out += "\\up" + QByteArray::number(f.OffsetTwips / 10);
            if (f.OffsetTwips < 0) out += "\\dn" + QByteArray::number(-f.OffsetTwips / 10);
            if (f.Script == skSuperscript) out += "\\super";
            if (f.Script == skSubscript) out += "\\sub";
            // Ends the last control word. Without it, text starting with a digit would be read as
            // that word's number.
            out += ' ';
            AppendText(out, r.Text);
        }
        // Written between paragraphs only: the reader opens a new block at each \par, so one after
        // the last would add an empty paragraph.
        if (pi + 1 < paragraphs.size()) out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

}  // namespace ui
