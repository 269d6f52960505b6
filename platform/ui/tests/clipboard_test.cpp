// The clipboard's formats: numbers to MIME types, transactions that land as one set of formats,
// and formats added beside the text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"

namespace ui {
namespace {

TEST(Clipboard, FormatsByNameHaveMimeTypes) {
    struct TCase {
        std::string Name;
        std::uint32_t Format;
        QString Type;
    };
    const std::vector<TCase> cases = {
        {"text", CF_TEXT, "text/plain"},
        {"Unicode text", CF_UNICODETEXT, "text/plain"},
        {"file list", CF_HDROP, "text/uri-list"},
        {"HTML", RegisterClipboardFormat("HTML Format"), "text/html"},
        {"rich text", RegisterClipboardFormat("Rich Text Format"), "text/rtf"},
        {"a private format", RegisterClipboardFormat("ZOzeVuzuroVize Cells"),
         "application/x-zelto-zozevuzurovize-cells"},
        {"a number never registered", 0xFFF0, ""},
        {"a standard format we do not carry", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormatMimeType(c.Format), c.Type);
    }
}

TEST(Clipboard, AnOpenTransactionLandsAsOneSet) {
    const std::uint32_t html = RegisterClipboardFormat("HTML Format");
    const std::uint32_t own = RegisterClipboardFormat("A Private Test Format");
    int changes = 0;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { ++changes; });
    Clipboard().SetFormat(own, "old");
    changes = 0;
    Clipboard().Open();
    Clipboard().SetAsText(QStringLiteral("a\tb"));  // empties what was there
    Clipboard().SetFormat(html, "<b>a</b>");
    Clipboard().SetFormat(RegisterClipboardFormat("Rich Text Format"), "{\\rtf1 a}");
    EXPECT_EQ(changes, 0) << "nothing lands before the close";
    EXPECT_TRUE(Clipboard().HasFormat(html)) << "the open transaction reads its own formats";
    Clipboard().Close();
    EXPECT_EQ(changes, 1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("a\tb"));
    EXPECT_EQ(data->data("text/html"), QByteArray("<b>a</b>"));
    EXPECT_EQ(Clipboard().AsRtf(), QByteArray("{\\rtf1 a}"));
    EXPECT_FALSE(Clipboard().HasFormat(own));
    QObject::disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, nullptr, nullptr);
}

TEST(Clipboard, AFormatSetAloneKeepsTheOthers) {
    const std::uint32_t own = RegisterClipboardFormat("A Private Test Format");
    Clipboard().SetAsText(QStringLiteral("kept"));
    Clipboard().SetFormat(own, QByteArray("\0\1\2", 3));
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("kept"));
    EXPECT_EQ(Clipboard().GetFormat(own), QByteArray("\0\1\2", 3));
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasFormat(own));
    EXPECT_FALSE(Clipboard().HasText());
}

}  // namespace
}  // namespace ui
