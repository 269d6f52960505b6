// HTML export: the cells as an HTML table whose looks are collected into CSS classes,
// cell pictures written as JPEG files in an "images" folder beside the page, links made from URL
// cells; the page may be opened with the desktop's usual program.
//
// A link's address is quoted and escaped (it was written bare, so a blank or a quote broke the
// tag); header and body pictures share one counter, so no two pictures get one file.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/services/text_files.h"
#include "grid/support/cell_text.h"
#include "grid/support/gdip_picture.h"
#include "grid/support/html_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image_list.h"

namespace grid {

namespace {

QString Quoted(const QString& s) {
    return u'"' + s + u'"';
}

// A font name as a CSS family. Font names travel in cell streams, so one may hold what ends the
// declaration, the rule or the style element: a name of letters, digits, blanks, "-" and "_" is
// written as it is, any other as a quoted CSS string whose every other character is a hexadecimal
// escape (no "<", quote, "}" or ";" reaches the page).
QString CSSFontFamily(const QString& name) {
    const auto plain = [](char32_t c) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
               c == U' ' || c == U'-' || c == U'_';
    };
    const QList<uint> chars = name.toUcs4();
    if (!chars.isEmpty() && std::all_of(chars.begin(), chars.end(), plain)) return name;
    QString out = QStringLiteral("\"");
    for (const uint c : chars) {
        if (plain(c))
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        else
            out += u'\\' + QString::number(c, 16) + u' ';
    }
    return out + u'"';
}

// The CSS declarations of a cell's look, in a fixed order.
QString CellStyle(const ui::TFont& font, ui::TColor background, TAlignment ha, TVAlignment va,
                  bool saveColor) {
    QStringList parts;
    if (saveColor) {
        parts << QStringLiteral("background-color: #") + ColorToHexRGB(ui::ColorToRGB(background));
        parts << QStringLiteral("color: #") + ColorToHexRGB(ui::ColorToRGB(font.Color()));
    }
    parts << QStringLiteral("font-size:") + QString::number(font.Size()) + QStringLiteral("pt");
    if (font.Style() & ui::fsItalic) parts << QStringLiteral("font-style: italic");
    if (font.Style() & ui::fsBold) parts << QStringLiteral("font-weight: bold");
    parts << QStringLiteral("font-family: ") + CSSFontFamily(font.Name());
    if (ha == ui::taRightJustify) parts << QStringLiteral("text-align: right");
    if (ha == ui::taCenter) parts << QStringLiteral("text-align: center");
    if (va == vtaTop) parts << QStringLiteral("vertical-align: top");
    if (va == vtaCenter) parts << QStringLiteral("vertical-align: middle");
    if (va == vtaBottom) parts << QStringLiteral("vertical-align: bottom");
    return parts.join(u';');
}

// Writes the pictures of one export into dir + "images", numbered by one counter.
class TPictureWriter {
public:
    explicit TPictureWriter(const QString& dir) : FDir(dir) {}

    // The img tag of a picture saved as the next file; empty when it could not be written.
    QString Save(const QImage& image) {
        if (image.isNull()) return {};
        const QString name = NextName();
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            QPainter p(&flat);
            p.drawImage(0, 0, image);
        }
        QImageWriter writer(name, "jpg");
        if (!writer.write(flat)) throw rtl::Exception("Cannot write " + name.toStdString());
        return Tag(name);
    }
    // A JPEG as it is.
    QString SaveJPEG(const QByteArray& bytes) {
        const QString name = NextName();
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw rtl::Exception("Cannot write " + name.toStdString());
        return Tag(name);
    }

private:
    QString NextName() {
        const QString folder = FDir + QStringLiteral("images");
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw rtl::Exception("Cannot create " + folder.toStdString());
        return folder + QStringLiteral("/img") + QString::number(FNumber++) + QStringLiteral(".jpg");
    }
    static QString Tag(const QString& name) {
        return QStringLiteral("<img src= \"file://") + EscapeHTMLText(name, false) + QStringLiteral("\">");
    }
    QString FDir;
    int FNumber = 0;
};

// The picture a graphic holds, as an image; a JPEG graphic also its bytes.
QImage GraphicImage(const ui::TGraphic& graphic, QByteArray* jpeg) {
    if (const auto* raw = dynamic_cast<const TRawImageGraphic*>(&graphic)) {
        if (DetectPictureFormat(raw->Data()) == pfJPG && jpeg) *jpeg = raw->Data();
    }
    if (const auto* bmp = dynamic_cast<const ui::TBitmap*>(&graphic)) return bmp->Image();
    if (graphic.Width() <= 0 || graphic.Height() <= 0) return {};
    ui::TBitmap bitmap(graphic.Width(), graphic.Height());
    bitmap.Canvas().Brush.SetColor(ui::clWhite);
    bitmap.Canvas().FillRect(ui::TRect{0, 0, graphic.Width(), graphic.Height()});
    graphic.Draw(bitmap.Canvas(), ui::TRect{0, 0, graphic.Width(), graphic.Height()});
    return bitmap.Image();
}

}  // namespace

QString ZOzeVuzuroVize::SaveToHTMLString(const QString& dir) {
    THTMLSettings& hs = HTMLSettings();
    const int firstCol = SaveFixedCells || SaveFixedCols ? 0 : FixedCols();
    int firstRow = SaveFixedCells || SaveFixedRows ? 0 : FixedRows();

    QString page;
    if (hs.XHTML) {
        page += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + kCRLF;
        page += QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"") + kCRLF;
        page += QStringLiteral("\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">") + kCRLF;
        page += QStringLiteral("<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">") +
                kCRLF;
    }
    page += hs.HeaderText + hs.PrefixTag;

    QStringList lines;
    QString table = QStringLiteral("<table border=") + Quoted(QString::number(hs.BorderSize)) + u' ' +
                    QStringLiteral("cellspacing=") + Quoted(QString::number(hs.CellSpacing)) + u' ' +
                    QStringLiteral("cellpadding=") + Quoted(QString::number(hs.CellPadding)) + u' ';
    if (!hs.Summary.isEmpty())
        table += QStringLiteral("summary=") + Quoted(EscapeHTMLText(hs.Summary, false)) + u' ';
    if (!hs.TableStyle.isEmpty()) table += u' ' + hs.TableStyle + u' ';
    table += QStringLiteral(" width=") + Quoted(QString::number(hs.Width) + u'%') + u'>';
    lines << table;

    QStringList classes;  // style texts in order of first use
    const auto classOf = [&classes](const QString& style) {
        for (qsizetype i = 0; i < classes.size(); ++i)
            if (classes[i].compare(style, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        classes << style;
        return static_cast<int>(classes.size() - 1);
    };
    TPictureWriter pictures(dir);

    // A link: with URLShow, a text holding "://" (or "mailto:") and no "</" becomes an anchor
    // whose address is the whole text, quoted and escaped, and whose label is shown as the cell's
    // text would be.
    const auto linked = [&](const QString& raw,
                            const std::function<QString(const QString&)>& show) -> QString {
        if (!URLShow() || raw.contains(QStringLiteral("</")) || IsScriptAddress(raw)) return show(raw);
        QString label;
        if (raw.contains(QStringLiteral("mailto:")))
            label = raw.mid(raw.indexOf(QStringLiteral("mailto:")) + 7);
        else if (raw.contains(QStringLiteral("://")))
            label = URLFull() ? raw : raw.mid(raw.indexOf(QStringLiteral("://")) + 3).left(255);
        else
            return show(raw);
        return QStringLiteral("<a href=") + Quoted(EscapeHTMLText(raw, false)) + u'>' + show(label) +
               QStringLiteral("</a>");
    };

    // One cell (displayed column, row); false when a merged block covers it.
    const auto writeCell = [&](QString& row, int col, int r, bool header, bool widthApplies) {
        const int rcol = DisplToRealCol(col);
        int bc = rcol, br = r;
        if (!ResolveBaseCell(rcol, r, bc, br)) return;
        ui::TFont font;
        ui::TBrush brush;
        font.SetStyle(0);
        ui::TGridDrawState state = 0;
        ui::TColor colorTo = ui::clNone, mirror = ui::clNone, mirrorTo = ui::clNone;
        TAlignment ha = ui::taLeftJustify;
        TVAlignment va = vtaTop;
        bool ww = WordWrap();
        TCellGradientDirection gd = GradientVertical;
        GetVisualProperties(col, r, state, false, false, true, brush, colorTo, mirror, mirrorTo, font, ha, va,
                            ww, gd);
        const bool fixed = header || col < FixedCols() || r < FixedRows() || IsFixed(col, r);
        const ui::TColor background = fixed ? FixedColor() : brush.Color();
        const int cls = classOf(CellStyle(font, background, ha, va, hs.SaveColor));

        QString tag = QStringLiteral("<td class=") + Quoted(u'c' + QString::number(cls));
        const ui::TPoint span = CellSpan(rcol, r);
        if (span.X > 0) tag += QStringLiteral(" colspan=") + Quoted(QString::number(span.X + 1));
        if (span.Y > 0) tag += QStringLiteral(" rowspan=") + Quoted(QString::number(span.Y + 1));
        if (!ww) tag += QStringLiteral(" nowrap=\"nowrap\"");
        const int widthIndex = header ? col : col - firstCol;
        if (widthApplies && widthIndex >= 0 && widthIndex < hs.ColWidths().Count())
            tag += QStringLiteral(" width=") + QString::number(hs.ColWidths().Items(widthIndex));
        tag += u'>';

        const QString raw = SaveCell(rcol, r);
        // Cell data never brings script into the page: a text the grid paints as mini-HTML keeps
        // its own markup only, any other text is escaped (with the named characters when
        // ConvertSpecialChars asks for them).
        const bool markup = CellTextKind(raw, EnableHTML) == ctkHTML;
        const auto show = [&](const QString& t) {
            QString s = markup ? SafeHTMLMarkup(t) : EscapeHTMLText(t, !header && hs.ConvertSpecialChars);
            if (!header && hs.NonBreakingText) s = SpacesToNbsp(s);
            return CRToBRTags(s);
        };
        QString text = linked(raw, show);
        if (text.trimmed().isEmpty()) text = QStringLiteral("&nbsp;");

        TCellGraphic* graphic = hs.ExportImages ? GetCellGraphic(rcol, r) : nullptr;
        ui::TImageList* images = GetCellImageList();
        QString end = QStringLiteral("</td>");
        if (graphic) {
            switch (graphic->CellType()) {
                case ctBitmap:
                    if (const ui::TBitmap* bmp = graphic->CellBitmap().As<ui::TBitmap>();
                        bmp && !bmp->Empty())
                        text += pictures.Save(bmp->Image());
                    break;
                case ctPicture:
                    if (const ui::TPicture* pic = graphic->CellBitmap().As<ui::TPicture>();
                        pic && pic->Graphic()) {
                        QByteArray jpeg;
                        const QImage image = GraphicImage(*pic->Graphic(), &jpeg);
                        if (!jpeg.isEmpty())
                            text += pictures.SaveJPEG(jpeg);
                        else
                            text += pictures.Save(image);
                    }
                    break;
                case ctImageList:
                    if (images && graphic->CellIndex() >= 0 && graphic->CellIndex() < images->Count())
                        text = pictures.Save(images->Image(graphic->CellIndex())) + text;
                    else
                        end = QStringLiteral("</TD>");
                    break;
                case ctDataImage: {
                    bool ok = false;
                    const int index = raw.toInt(&ok);
                    text = images && ok && index >= 0 && index < images->Count()
                               ? pictures.Save(images->Image(index))
                               : QStringLiteral("&nbsp;");
                    break;
                }
                case ctImages:
                    if (images) {
                        QString tags;
                        if (const TIntList* list = graphic->CellBitmap().As<TIntList>())
                            for (const int index : list->Values())
                                if (index >= 0 && index < images->Count())
                                    tags += pictures.Save(images->Image(index));
                        text = tags + text;
                    }
                    break;
                case ctNode: text = u'+' + text; break;
                default: break;
            }
        }
        row += tag + text + end;
    };

    const bool headerRow = FixedRows() > 0 && (SaveFixedCells || SaveFixedRows);
    if (headerRow) {
        QString row = QStringLiteral("<tr>");
        for (int c = firstCol; c < ColCount(); ++c) writeCell(row, c, 0, true, true);
        lines << row + QStringLiteral("</tr>");
        firstRow = 1;
    }
    ExportNotification(esExportStart, firstRow);
    for (int r = firstRow; r < RowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        QString row = QStringLiteral("<tr>");
        for (int c = firstCol; c < ColCount(); ++c) writeCell(row, c, r, false, !headerRow);
        lines << row + QStringLiteral("</tr>");
    }
    ExportNotification(esExportDone, -1);
    lines << QStringLiteral("</table>");
    if (!hs.SuffixTag.isEmpty()) lines << hs.SuffixTag;
    if (!hs.FooterText.isEmpty()) lines << hs.FooterText;
    if (hs.XHTML) lines << QStringLiteral("</HTML>");

    page += QStringLiteral("<style>") + kCRLF;
    for (qsizetype i = 0; i < classes.size(); ++i)
        page += QStringLiteral(".c") + QString::number(i) + QStringLiteral(" {") + classes[i] + u'}' + kCRLF;
    page += QStringLiteral("</style>") + kCRLF;
    for (const QString& line : lines) page += line + kCRLF;
    return page;
}

namespace {

// Seven-bit ASCII: every character above 127 (a surrogate pair as one character) becomes "?".
QString SevenBit(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 128) {
            out += c;
            continue;
        }
        out += u'?';
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
    return out;
}

void WriteHTML(ZOzeVuzuroVize& g, const QString& fileName, bool show, bool unicode, bool append) {
    THTMLSettings& hs = g.HTMLSettings();
    QStringList lines;
    if (append) {
        try {
            lines = ReadTextFileLines(fileName);
        } catch (const rtl::Exception&) {
            // A missing or unreadable file to append to is ignored.
        }
    }
    if (!hs.HeaderFile.isEmpty()) lines << ReadTextFileLines(hs.HeaderFile);
    QString dir = QFileInfo(fileName).absolutePath();
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/')) dir += u'/';
    const QString page = g.SaveToHTMLString(dir);
    QStringList footer;
    if (!hs.FooterFile.isEmpty()) footer = ReadTextFileLines(hs.FooterFile);
    TTextFileWriter out(fileName, unicode ? g.FileEncoding() : os::TEncoding::ASCII());
    const auto put = [&](const QString& line) { out.WriteLine(unicode ? line : SevenBit(line)); };
    for (const QString& line : lines) put(line);
    put(page);
    for (const QString& line : footer) put(line);
    out.Commit();
    if (show || hs.AutoPreview) ui::Dialogs().OpenDocument(QFileInfo(fileName).absoluteFilePath());
}

}  // namespace

void ZOzeVuzuroVize::SaveToHTML(const QString& fileName, bool show, bool unicode) {
    WriteHTML(*this, fileName, show, unicode, false);
}

void ZOzeVuzuroVize::AppendToHTML(const QString& fileName, bool show, bool unicode) {
    WriteHTML(*this, fileName, show, unicode, true);
}

}  // namespace grid
