// Fuzz target of the grid's XML load (through the project's XML library). The flag byte chooses
// LevelToRow, LoadFieldDescr and the saved fixed cells; the rest is the file. A document that is
// not well-formed raises the parse error; any other loads without crashing, without recursion
// however deep, and never below row 0. What loaded is written as XML and read back: every text
// comes back in its documented form (characters XML forbids dropped, "$amp;" read as "&", a text of
// blanks only, or two quote characters, read as empty).
#include <cstdint>

#include "grid_file_fuzz.h"

namespace {

using grid::ZOzeVuzuroVize;
using gridfilefuzz::Check;

bool IsXMLChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString DocumentedForm(const QString& text) {
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += text[i];
            kept += text[++i];
            continue;
        }
        if (IsXMLChar(c)) kept += text[i];
    }
    kept.replace(QStringLiteral("$amp;"), QStringLiteral("&"));
    bool blank = true;
    for (const QChar c : kept)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') blank = false;
    if (blank || kept == QStringLiteral("\"\"")) return {};
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 16384) return 0;
    gridfilefuzz::StartQt("grid_xml_load_fuzz");
    const std::uint8_t flags = data[0];
    const QString file = gridfilefuzz::InputFile("grid_xml_load_fuzz", data + 1, size - 1);

    ZOzeVuzuroVize a(nullptr);
    gridfilefuzz::MakeSmall(a);
    a.SaveFixedCells = (flags & 4) == 0;
    try {
        a.LoadFromXML(file, (flags & 1) != 0, (flags & 2) != 0);
    } catch (const rtl::Exception& e) {
        Check(std::string(e.what()).rfind("XMLDOM Parsing error ", 0) == 0);
        return 0;
    }
    if (!gridfilefuzz::SmallEnough(a)) return 0;
    const QString round = gridfilefuzz::ScratchFile("grid_xml_load_fuzz", "round.xml");
    a.XMLEncoding = (flags & 8) ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1");
    a.SaveToXML(round, QStringLiteral("list"), QStringLiteral("record"), nullptr, true);
    ZOzeVuzuroVize b(nullptr);
    gridfilefuzz::MakeSmall(b);
    b.LoadFromXML(round);
    // A last row of blank texts only reads back as empty cells, which do not count for the size.
    Check(b.RowCount() <= a.RowCount());
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c) Check(b.Cells(c, r) == DocumentedForm(a.Cells(c, r)));
    return 0;
}
