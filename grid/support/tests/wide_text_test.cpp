#include "grid/support/wide_text.h"

#include <gtest/gtest.h>

#include "grid/support/cell_text.h"
#include "qstring_print.h"

namespace grid {
namespace {

QString Units(std::initializer_list<char16_t> units) {
    QString s;
    for (char16_t u : units) s += QChar(u);
    return s;
}

TEST(WideText, EncodedFormAndItsEdges) {
    EXPECT_EQ(EncodeWideCellText(QStringLiteral("A")), Units({u'|', u'\\', 0, u'A'}));
    EXPECT_EQ(EncodeWideCellText(QString()), QStringLiteral("|\\"));
    EXPECT_EQ(EncodeWideCellText(Units({0x20AC})), Units({u'|', u'\\', 0x20, 0xAC}));
    EXPECT_EQ(DecodeWideCellText(Units({u'|', u'\\', 0, u'A'})), QStringLiteral("A"));
    EXPECT_EQ(DecodeWideCellText(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(DecodeWideCellText(QStringLiteral("|\\")), QString());
    // An odd last character is ignored.
    EXPECT_EQ(DecodeWideCellText(Units({u'|', u'\\', 0x00, u'B', 0x41})), QStringLiteral("B"));
    // A unit above U+00FF cannot come from the encoder: its pair becomes U+FFFD.
    EXPECT_EQ(DecodeWideCellText(Units({u'|', u'\\', 0x0100, u'A', 0, u'b', u'x', 0x20AC})),
              Units({0xFFFD, u'b', 0xFFFD}));
}

TEST(WideText, EveryUnitRoundTrips) {
    // All 65,536 units in one text: #0, both surrogate halves unpaired and in either order.
    QString all;
    for (int u = 0; u <= 0xFFFF; ++u) all += QChar(static_cast<char16_t>(u));
    all += Units({0xDC00, 0xD800, 0xD800});
    const QString encoded = EncodeWideCellText(all);
    ASSERT_EQ(encoded.size(), 2 + 2 * all.size());
    for (qsizetype i = 2; i < encoded.size(); ++i) ASSERT_LE(encoded[i].unicode(), 0xFF) << i;
    EXPECT_EQ(DecodeWideCellText(encoded), all);
    EXPECT_EQ(CellTextKind(encoded, true), ctkWideText);
}

}  // namespace
}  // namespace grid
