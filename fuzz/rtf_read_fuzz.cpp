// Fuzz target of the RTF reader: any bytes read without crashing, hanging or deep recursion, the
// document lays out, and what the writer makes of it reads back as the same text, runs and
// paragraph formats (font names aside: the writer keeps only their Latin-1 characters).
#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cstdlib>
#include <vector>

#include "platform/ui/rtf.h"

namespace {

void StartQt() {
    static int argc = 1;
    static char name[] = "rtf_read_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

struct TRun {
    QString Text;
    ui::TRichCharFormat Format;
    bool operator==(const TRun&) const = default;
};

struct TShape {
    std::vector<TRun> Runs;
    std::vector<ui::TRichParaFormat> Paragraphs;
    bool operator==(const TShape&) const = default;
};

TShape ShapeOf(const QTextDocument& doc, const ui::TRichCharFormat& defaults) {
    TShape s;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        s.Paragraphs.push_back(ui::TRichParaFormat::FromQt(b.blockFormat()));
        s.Runs.push_back({QStringLiteral("\n"), {}});
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            ui::TRichCharFormat f = ui::TRichCharFormat::FromQt(it.fragment().charFormat(), defaults);
            f.Name.clear();
            if (s.Runs.back().Text != QStringLiteral("\n") && s.Runs.back().Format == f)
                s.Runs.back().Text += it.fragment().text();
            else
                s.Runs.push_back({it.fragment().text(), f});
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartQt();
    const QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ui::TRichCharFormat defaults;
    QTextDocument doc;
    ui::ReadRtf(rtf, doc, defaults);
    doc.setTextWidth(120);
    if (doc.size().height() < 0) std::abort();

    QTextDocument again;
    ui::ReadRtf(ui::WriteRtf(doc, defaults), again, defaults);
    if (!(ShapeOf(again, defaults) == ShapeOf(doc, defaults))) std::abort();
    return 0;
}
