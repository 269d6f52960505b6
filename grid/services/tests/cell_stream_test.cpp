// The binary cell stream: exact bytes of a small rectangle, the encodings' edge cases, every
// graphic kind there and back, and damaged input (truncated, lying counts, random bytes).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <functional>
#include <string>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/services/cell_stream.h"
#include "platform/rtl/streams.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {
namespace {

// Records written out by hand, tag by tag.
struct TBytes {
    // Grows as the builder methods are chained. Each of them appends here and returns the same
    // object, so a test reads the finished bytes from this field.
    QByteArray D;
    // Writes one length byte and then the characters. The cast keeps only the low 8 bits of the
    // size, so callers must stay at 255 bytes or fewer.
    TBytes& Short(const QByteArray& s) {
        D.append(static_cast<char>(s.size()));
        D.append(s);
        return *this;
    }
    // Opens a record with the signature, the class name and an empty object name. The closing zero
    // is that empty name, a short string of length 0.
    TBytes& Rec(const char* cls) {
        D.append("TPF0");
        Short(cls);
        D.append('\0');
        return *this;
    }
    // Tag 2 with a one-byte value, good for -128 to 127. A span of -1 goes out as FF.
    TBytes& I8(const char* name, int v) {
        Short(name);
        D.append('\x02');
        D.append(static_cast<char>(v));
        return *this;
    }
    TBytes& I16(const char* name, int v) {
        Short(name);
        D.append('\x03');
        D.append(static_cast<char>(v));
        D.append(static_cast<char>(v >> 8));
        return *this;
    }
    // Tag 4 with four bytes. The parameter is unsigned, so a count of -1 passed in by a test
    // becomes FF FF FF FF.
    TBytes& I32(const char* name, std::uint32_t v) {
        Short(name);
        D.append('\x04');
        U32(v);
        return *this;
    }
    // Appends four bytes, lowest first, without name or tag. That is why it also serves as the
    // length prefix of binary data and of text entries put together by hand.
    TBytes& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) D.append(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    // Tag 7: enumeration values and named colours travel as their identifier, not as a number.
    TBytes& Id(const char* name, const char* ident) {
        Short(name);
        D.append('\x07');
        return Short(ident);
    }
    // The tag itself is the value, 9 for true and 8 for false. No data byte follows.
    TBytes& B(const char* name, bool v) {
        Short(name);
        D.append(v ? '\x09' : '\x08');
        return *this;
    }
    // Tag 6 has a one-byte length, so it suits at most 255 bytes. Longer text needs another tag,
    // as TextTagsByContent shows.
    TBytes& S(const char* name, const QByteArray& s) {
        Short(name);
        D.append('\x06');
        return Short(s);
    }
    // Member names follow one another and an empty name ends them: {"fsBold"} gives 0B, 06, the
    // six letters, 00. An empty set is just 0B 00.
    TBytes& Set(const char* name, const QList<QByteArray>& members) {
        Short(name);
        D.append('\x0B');
        for (const auto& m : members) Short(m);
        D.append('\0');
        return *this;
    }
    // Tag 0A, a four-byte length and then the raw bytes, which may include zeros.
    TBytes& Bin(const char* name, const QByteArray& b) {
        Short(name);
        D.append('\x0A');
        U32(static_cast<std::uint32_t>(b.size()));
        D.append(b);
        return *this;
    }
    // The first zero is an empty entry name that ends the list of properties, the second ends the
    // list of child objects, which has no entries here.
    TBytes& End() {
        D.append('\0');
        D.append('\0');
        return *this;
    }
};

// The rectangle includes its right and bottom edges, so {1, 1, 2, 2} is four cells. The result is
// a deep copy, because the stream's memory goes away on return.
QByteArray Save(ZOzeVuzuroVize& g, const ui::TRect& r) {
    rtl::TMemoryStream ms;
    g.SaveRectToBinStream(r, ms);
    return QByteArray(reinterpret_cast<const char*>(ms.Memory()), static_cast<qsizetype>(ms.Size()));
}

// The point is where the first cell of the saved rectangle lands. Exceptions from the load pass
// through, and the refusal tests depend on that.
void Load(ZOzeVuzuroVize& g, const ui::TPoint& p, const QByteArray& bytes) {
    rtl::TMemoryStream ms(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    g.LoadAtPointFromBinStream(p, ms);
}

// Every field of a properties object set, so nothing depends on the grid's defaults.
void SetProps(TCellProperties* p, ui::TColor brush) {
    p->SetAlignment(ui::taCenter);
    p->SetBorderColor(ui::clBlack);
    p->SetBorderWidth(1);
    p->SetBrushColor(brush);
    p->SetBrushStyle(ui::bsSolid);
    p->SetFontColor(ui::clRed);
    p->SetFontName(QStringLiteral("Tahoma"));
    p->SetFontSize(8);
    p->SetFontStyle(ui::fsBold);
    p->SetEditor(edNormal);
    p->SetReadOnly(false);
    p->SetVAlignment(vtaTop);
    p->SetWordWrap(false);
    p->SetNodeLevel(0);
}

// Must mirror SetProps value for value and keep the entries in the order the grid writes them,
// since the comparison is byte for byte. SetProps does not touch BrushColorTo, CellObject and
// GradientDirection, so the values here are those a new properties object holds. The spans come
// from merging: -1, -1 is a cell in no block.
void ExpectProps(TBytes& b, bool base, int spanX, int spanY, const char* brush, bool hasGraphic) {
    b.Rec("TGridCellPropIO")
        .B("CellProperties.IsBaseCell", base)
        .I8("CellProperties.CellSpanX", spanX)
        .I8("CellProperties.CellSpanY", spanY)
        .Id("CellProperties.Alignment", "taCenter")
        .Id("CellProperties.BorderColor", "clBlack")
        .I8("CellProperties.BorderWidth", 1)
        .Id("CellProperties.BrushColor", brush)
        .Id("CellProperties.BrushColorTo", "clNone")
        .Id("CellProperties.BrushStyle", "bsSolid")
        .I8("CellProperties.CellObject", 0)
        .Id("CellProperties.FontColor", "clRed")
        .S("CellProperties.FontName", "Tahoma")
        .I8("CellProperties.FontSize", 8)
        .Set("CellProperties.FontStyle", {"fsBold"})
        .Id("CellProperties.Editor", "edNormal")
        .Id("CellProperties.GradientDirection", "GradientVertical")
        .B("CellProperties.ReadOnly", false)
        .Id("CellProperties.VAlignment", "vtaTop")
        .B("CellProperties.WordWrap", false)
        .I8("CellProperties.NodeLevel", 0)
        .B("HasGraphic", hasGraphic)
        .End();
}

// Pins the layout of the whole stream: one header, then the cells row by row, each followed by its
// properties record and its graphic record where it has them.
TEST(CellStream, GoldenBytesOfAMergedColouredCellAndACheckBox) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    // Different sizes for each column and row make a wrong order or a wrong starting index show up
    // in the header's lists.
    g.SetColWidths(1, 64);
    g.SetColWidths(2, 200);
    g.SetRowHeights(1, 22);
    g.SetRowHeights(2, 30);
    g.SetCellEx(1, 1, QStringLiteral("Merged"));
    // A block two columns wide and one row high is recorded as spans 1 and 0, the cells added
    // beyond the base cell.
    g.MergeCells(1, 1, 2, 1);
    SetProps(g.GetCellProperties(1, 1), ui::clYellow);
    SetProps(g.GetCellProperties(2, 1), ui::clYellow);
    // The tick given here comes out as CellBoolean. CellCheckBoxState is a separate field, the one
    // the tri-state box uses, and stays at cbUnchecked.
    g.AddCheckBox(1, 2, true, false);
    SetProps(g.GetCellProperties(1, 2), ui::clWhite);
    g.GetCellGraphic(1, 2)->SetCellVAlign(vaCenter);
    g.SetCellEx(2, 2, QStringLiteral("x"));

    TBytes want;
    // The sizes are those of the saved columns and rows alone, not of the 5 by 5 grid. The ID is
    // asked of the grid rather than fixed here, and is expected as a four-byte integer.
    want.Rec("TGridPropIO")
        .I8("ColCount", 2)
        .I8("RowCount", 2)
        .S("ColWidths", "64,200")
        .S("RowHeights", "22,30")
        .B("FullGrid", false)
        .I32("ID", static_cast<std::uint32_t>(g.StreamID()))
        .End();
    // Col and Row are positions in the source grid, not offsets in the rectangle, so the first
    // record says 1, 1. HasProp announces that a properties record comes next.
    want.Rec("TGridCellIO").I8("Col", 1).I8("Row", 1).S("Cell", "Merged").B("HasProp", true).End();
    ExpectProps(want, true, 1, 0, "clYellow", false);
    // The covered cell's own text, which is none: written with its whole block, it keeps its own.
    want.Rec("TGridCellIO").I8("Col", 2).I8("Row", 1).B("HasProp", true).End();
    // The covered cell has the same spans as its base; IsBaseCell is what tells the two apart.
    ExpectProps(want, false, 1, 0, "clYellow", false);
    // An empty text leaves out the Cell entry altogether. HasGraphic is true in this cell's
    // properties, so a graphic record has to follow them.
    want.Rec("TGridCellIO").I8("Col", 1).I8("Row", 2).B("HasProp", true).End();
    ExpectProps(want, true, -1, -1, "clWhite", true);
    // There is no CellValue entry: the value is 0, and a value of 0 is not written.
    want.Rec("TGridGraphicIO")
        .Id("CellGraphic.CellType", "ctCheckBox")
        .Id("CellGraphic.CellVAlign", "vaCenter")
        .Id("CellGraphic.CellHAlign", "haBeforeText")
        .I8("CellGraphic.CellIndex", 0)
        .B("CellGraphic.CellTransparent", true)
        .B("CellGraphic.CellCreated", false)
        .B("CellGraphic.CellBoolean", true)
        .Id("CellGraphic.CellCheckBoxState", "cbUnchecked")
        .I8("CellGraphic.CellAngle", 0)
        .I8("CellGraphic.CellErrFrom", 0)
        .I8("CellGraphic.CellErrLen", 0)
        .End();
    // HasProp false means the record stands alone, and the loaded cell must not gain a properties
    // object from it.
    want.Rec("TGridCellIO").I8("Col", 2).I8("Row", 2).S("Cell", "x").B("HasProp", false).End();

    const QByteArray got = Save(g, {1, 1, 2, 2});
    // Hex strings keep a mismatch readable in the test's output. The assertion ends the test here,
    // so the load below runs only on bytes known to be as expected.
    ASSERT_EQ(got.toHex().toStdString(), want.D.toHex().toStdString());

    // Read back into another grid: text, merge, colours and the check box arrive.
    ZOzeVuzuroVize h(nullptr);
    // Loading at (3, 2) moves every cell by 2 columns and 1 row: (1, 1) goes to (3, 2) and (2, 2)
    // to (4, 3). A 6 by 6 grid has room for all of them.
    h.SetColCount(6);
    h.SetRowCount(6);
    Load(h, {3, 2}, got);
    EXPECT_EQ(h.GetCellEx(3, 2), QStringLiteral("Merged"));
    EXPECT_TRUE(h.IsMergedCell(4, 2));
    EXPECT_EQ(h.MergeCount(), 1);
    EXPECT_EQ(h.GetCellProperties(3, 2)->BrushColor(), ui::clYellow);
    EXPECT_EQ(h.GetCellProperties(3, 2)->FontStyle(), ui::fsBold);
    EXPECT_EQ(h.GetCellType(3, 3), ctCheckBox);
    // Starts as false so that the true checked below can only come from the call.
    bool state = false;
    EXPECT_TRUE(h.GetCheckBoxState(3, 3, state));
    EXPECT_TRUE(state);
    EXPECT_EQ(h.GetCellEx(4, 3), QStringLiteral("x"));
    EXPECT_FALSE(h.HasCellProperties(4, 3));
}

// The tag byte that follows an entry's name in the bytes.
int TagOf(const QByteArray& bytes, const QByteArray& name, int from = 0) {
    // The length byte is part of the search key. It keeps "Cell" from matching inside
    // "CellProperties.Alignment" or "TGridCellIO", whose length bytes differ and do not stand
    // right before "Cell".
    QByteArray key;
    key.append(static_cast<char>(name.size()));
    key.append(name);
    const qsizetype at = bytes.indexOf(key, from);
    // -1 cannot be confused with a tag, which is 0 to 255 after the cast, so it marks an entry
    // that was not written.
    return at < 0 ? -1 : static_cast<std::uint8_t>(bytes[at + key.size()]);
}

TEST(CellStream, TextTagsByContent) {
    struct TCase {
        std::string Name;
        QString Text;
        int Tag;
    };
    const std::vector<TCase> cases = {
        {"short ASCII", QStringLiteral("abc"), 6},
        {"300 ASCII characters", QString(300, QLatin1Char('a')), 12},
        {"a byte above 0x7F among ASCII", QStringLiteral("caf\u00e9"), 20},
        {"UTF-8 twice as long as UTF-16", QStringLiteral("\u00e9"), 18},
        {"three UTF-8 bytes each", QStringLiteral("\u20ac\u20ac"), 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetCellEx(1, 1, c.Text);
        const QByteArray bytes = Save(g, {1, 1, 1, 1});
        EXPECT_EQ(TagOf(bytes, "Cell"), c.Tag);
        ZOzeVuzuroVize h(nullptr);
        Load(h, {0, 0}, bytes);
        EXPECT_EQ(h.GetCellEx(0, 0), c.Text);
    }
}

TEST(CellStream, EncodingEdgeCases) {
    {
        SCOPED_TRACE("column 70000 is recorded by its low 16 bits");
        ZOzeVuzuroVize g(nullptr);
        // 70000 - 65536 = 4464, which is 0x1170, so the two value bytes are 70 11.
        const QByteArray bytes = Save(g, {70000, 0, 70000, 0});
        // The literal is split because a hex escape takes in every hex digit after it, and the C
        // of "Col" is one. The 5 counts the length byte, three letters and the tag for a two-byte
        // integer.
        QByteArray col(
            "\x03"
            "Col\x03",
            5);
        col.append(static_cast<char>(4464 & 0xFF));
        col.append(static_cast<char>(4464 >> 8));
        EXPECT_TRUE(bytes.contains(col));
    }
    {
        SCOPED_TRACE("named colour as identifier, another as integer");
        ZOzeVuzuroVize g(nullptr);
        g.GetCellProperties(0, 0)->SetBorderColor(ui::clBlack);
        g.GetCellProperties(1, 0)->SetBorderColor(0x00123456);
        const QByteArray bytes = Save(g, {0, 0, 1, 0});
        // 1A is 26, the length of the entry's name. The first 07 is the identifier tag and the
        // second the length of "clBlack". The splits again keep C and c out of the escapes.
        QByteArray black(
            "\x1A"
            "CellProperties.BorderColor\x07\x07"
            "clBlack");
        EXPECT_TRUE(bytes.contains(black));
        QByteArray other(
            "\x1A"
            "CellProperties.BorderColor\x04");
        // 0x00123456 with its lowest byte first. It is appended from hex because its last byte is
        // zero, which would end a plain string literal.
        other.append(QByteArray::fromHex("56341200"));
        EXPECT_TRUE(bytes.contains(other));
        ZOzeVuzuroVize h(nullptr);
        Load(h, {0, 0}, bytes);
        // 1193046 is 0x123456 in decimal, so the colour survives the byte order both ways.
        EXPECT_EQ(h.GetCellProperties(1, 0)->BorderColor(), 1193046);
    }
    {
        SCOPED_TRACE("empty cells without properties still have records");
        ZOzeVuzuroVize g(nullptr);
        const QByteArray bytes = Save(g, {0, 0, 1, 0});
        // Counting the class name counts the cell records. "TGridCellPropIO" does not contain it,
        // so properties records would not add to the number.
        EXPECT_EQ(bytes.count("TGridCellIO"), 2);
        EXPECT_EQ(TagOf(bytes, "Cell"), -1);
    }
    {
        SCOPED_TRACE("a value of 0 is left out and reads back as 0");
        ZOzeVuzuroVize g(nullptr);
        g.AddProgress(0, 0, ui::clBlue, ui::clWhite);
        g.GetCellGraphic(0, 0)->SetCellValue(50);
        g.AddProgress(0, 1, ui::clBlue, ui::clWhite);
        g.GetCellGraphic(0, 1)->SetCellValue(0);
        const QByteArray bytes = Save(g, {0, 0, 0, 1});
        // Only the cell holding 50 writes the entry. The cell holding 0 is told by its absence.
        EXPECT_EQ(bytes.count("CellValue"), 1);
        ZOzeVuzuroVize h(nullptr);
        // The target cell starts with 7, so the 0 expected below shows that a missing entry resets
        // the value instead of leaving the old one.
        h.AddProgress(0, 1, ui::clBlue, ui::clWhite);
        h.GetCellGraphic(0, 1)->SetCellValue(7);
        Load(h, {0, 0}, bytes);
        EXPECT_EQ(h.GetCellGraphic(0, 0)->CellValue(), 50);
        EXPECT_EQ(h.GetCellGraphic(0, 1)->CellValue(), 0);
    }
    {
        SCOPED_TRACE("loaded at (5, 3) from a first cell at (2, 1)");
        ZOzeVuzuroVize g(nullptr);
        g.SetCellEx(2, 1, QStringLiteral("first"));
        g.SetCellEx(3, 1, QStringLiteral("right"));
        g.SetCellEx(2, 2, QStringLiteral("below"));
        ZOzeVuzuroVize h(nullptr);
        h.SetColCount(10);
        h.SetRowCount(10);
        // The shift is +3 columns and +2 rows, so (3, 1) arrives at (6, 3) and (2, 2) at (5, 4).
        Load(h, {5, 3}, Save(g, {2, 1, 3, 2}));
        EXPECT_EQ(h.GetCellEx(5, 3), QStringLiteral("first"));
        EXPECT_EQ(h.GetCellEx(6, 3), QStringLiteral("right"));
        EXPECT_EQ(h.GetCellEx(5, 4), QStringLiteral("below"));
    }
}

QImage Pattern(int w, int h) {
    // Colours differ from pixel to pixel so that a shifted, flipped or cropped image is noticed.
    // The red channel would wrap from the eighth column and the green from the seventh row; the
    // images used here stay below that.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 40, y * 50, 90));
    return img;
}

// Each case puts one graphic into cell (0, 0) of a source grid with Make and inspects the cell it
// reached in a second grid with Check. A new kind needs only another entry in the table.
TEST(CellStream, EveryGraphicKindTravels) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Make;
        std::function<void(ZOzeVuzuroVize&, int, int)> Check;
    };
    const std::vector<TCase> cases = {
        {"bitmap the grid made",
         [](ZOzeVuzuroVize& g) { g.CreateBitmap(0, 0, false, haLeft, vaTop)->LoadFromImage(Pattern(3, 2)); },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctBitmap);
             const ui::TBitmap* b = g.GetBitmap(c, r);
             ASSERT_NE(b, nullptr);
             // Images of different pixel formats do not compare equal, so the loaded one is
             // brought to the pattern's format first.
             EXPECT_EQ(b->Image().convertToFormat(QImage::Format_RGB32), Pattern(3, 2));
         }},
        {"icon",
         [](ZOzeVuzuroVize& g) {
             ui::TIcon* icon = g.CreateIcon(0, 0, haLeft, vaTop);
             QByteArray ico;
             {
                 // The inner scope destroys the buffer, and so closes it, before its bytes are
                 // read below.
                 QBuffer buf(&ico);
                 buf.open(QIODevice::WriteOnly);
                 QImage(Pattern(4, 4)).save(&buf, "ICO");
             }
             rtl::TMemoryStream ms(std::vector<std::uint8_t>(ico.begin(), ico.end()));
             icon->LoadFromStream(&ms);
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctIcon);
             const auto* icon = g.GetCellGraphic(c, r)->CellIcon().As<ui::TIcon>();
             ASSERT_NE(icon, nullptr);
             EXPECT_EQ(icon->GetWidth(), 4);
         }},
        {"picture holding a bitmap",
         [](ZOzeVuzuroVize& g) {
             // This bitmap ends with the lambda, while the grid is saved only afterwards. The
             // picture therefore has to hold its own copy.
             ui::TBitmap bmp;
             bmp.LoadFromImage(Pattern(5, 3));
             g.CreatePicture(0, 0, false, noStretch, 0, haLeft, vaTop)->SetGraphic(&bmp);
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctPicture);
             // CellBitmap is a shared slot: depending on the cell type it holds a picture, a file
             // picture, a list of captions or a list of image indexes. Checking the result of As
             // for null shows that the load created the right kind.
             const auto* pic = g.GetCellGraphic(c, r)->CellBitmap().As<ui::TPicture>();
             ASSERT_NE(pic, nullptr);
             EXPECT_EQ(pic->Width(), 5);
             EXPECT_EQ(pic->Height(), 3);
         }},
        {"file picture",
         [](ZOzeVuzuroVize& g) {
             // The file need not exist, since the check asks for the name alone.
             g.CreateFilePicture(0, 0, false, noStretch, 0, haLeft, vaTop)
                 ->SetFilename(QStringLiteral("/no/such.png"));
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctFilePicture);
             const auto* fp = g.GetCellGraphic(c, r)->CellBitmap().As<TFilePicture>();
             ASSERT_NE(fp, nullptr);
             EXPECT_EQ(fp->Filename(), QStringLiteral("/no/such.png"));
         }},
        {"radio captions",
         [](ZOzeVuzuroVize& g) {
             *g.CreateRadio(0, 0, 1, 2) << QStringLiteral("one") << QStringLiteral("zwei");
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctRadio);
             const auto* items = g.GetCellGraphic(c, r)->CellBitmap().As<QStringList>();
             ASSERT_NE(items, nullptr);
             EXPECT_EQ(*items, (QStringList{"one", "zwei"}));
             EXPECT_EQ(g.GetCellGraphic(c, r)->CellIndex(), 2);
         }},
        {"image indexes",
         [](ZOzeVuzuroVize& g) {
             TCellGraphic* cg = g.CreateCellGraphic(0, 0);
             // This call has to come before the two Adds, which reach the index list through
             // CellBitmap. The -1 added there checks that negative indexes keep their sign.
             cg->SetMultiImage(0, 0, 0, haLeft, vaTop, nullptr);
             cg->CellBitmap().As<TIntList>()->Add(3);
             cg->CellBitmap().As<TIntList>()->Add(-1);
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctImages);
             const TIntList* l = g.GetCellImages(c, r);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->Values(), (std::vector<int>{3, -1}));
             // The list also knows its own column. It must be the one it was loaded into, 1, and
             // not the source's 0.
             EXPECT_EQ(l->Col(), c);
         }},
        {"comment",
         [](ZOzeVuzuroVize& g) {
             g.AddComment(0, 0, QStringLiteral("note"));
             g.GetCellGraphic(0, 0)->SetCommentColor(ui::clLime);
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             TCellGraphic* cg = g.GetCellGraphic(c, r);
             ASSERT_NE(cg, nullptr);
             EXPECT_EQ(cg->CellComment(), QStringLiteral("note"));
             EXPECT_EQ(cg->CommentColor(), ui::clLime);
             // RecordsAreReadByClass feeds a comment's text in under the entry CellText. It
             // belongs in CellComment after loading, so the text field has to stay empty.
             EXPECT_TRUE(cg->CellText().isEmpty());
         }},
        {"rotated text with a float value and a text",
         [](ZOzeVuzuroVize& g) {
             TCellGraphic* cg = g.CreateCellGraphic(0, 0);
             cg->SetAngle(45);
             // The check compares this value exactly, so the stream may not round it or drop its
             // small exponent.
             cg->SetCellValue(-2.5e-7);
             cg->SetCellText(QStringLiteral("t\u00e9xt"));
         },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctRotated);
             EXPECT_EQ(g.GetCellGraphic(c, r)->CellAngle(), 45);
             EXPECT_EQ(g.GetCellGraphic(c, r)->CellValue(), -2.5e-7);
             EXPECT_EQ(g.GetCellGraphic(c, r)->CellText(), QStringLiteral("t\u00e9xt"));
         }},
        {"tri-state check box", [](ZOzeVuzuroVize& g) { g.AddCheckBox(0, 0, ui::cbGrayed); },
         [](ZOzeVuzuroVize& g, int c, int r) {
             ASSERT_EQ(g.GetCellType(c, r), ctTriStateCheckBox);
             EXPECT_EQ(g.GetCellGraphic(c, r)->CellCheckBoxState(), ui::cbGrayed);
         }},
    };
    // Fresh grids for every case keep one graphic from affecting the next. The target (1, 2) has a
    // different column and row, so swapped coordinates would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(3);
        c.Make(g);
        ZOzeVuzuroVize h(nullptr);
        h.SetColCount(3);
        h.SetRowCount(3);
        Load(h, {1, 2}, Save(g, {0, 0, 0, 0}));
        c.Check(h, 1, 2);
    }
}

// A bitmap passed to AddBitmap stays the caller's, unlike one made by CreateBitmap. No graphic
// record is written for it; the cell arrives with its properties but without a graphic.
TEST(CellStream, ABitmapTheCallerOwnsStaysBehind) {
    ZOzeVuzuroVize g(nullptr);
    ui::TBitmap bmp;
    bmp.LoadFromImage(Pattern(2, 2));
    g.AddBitmap(0, 0, &bmp, false, haLeft, vaTop);
    const QByteArray bytes = Save(g, {0, 0, 0, 0});
    EXPECT_FALSE(bytes.contains("TGridGraphicIO"));
    ZOzeVuzuroVize h(nullptr);
    Load(h, {0, 0}, bytes);
    EXPECT_TRUE(h.HasCellProperties(0, 0));
    EXPECT_EQ(h.GetCellGraphic(0, 0), nullptr);
}

// Loading a full grid replaces the target: it shrinks from 8 by 8 to 3 by 2, takes over the column
// widths and row heights, and loses its old text.
TEST(CellStream, FullGridClearsAndSizes) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetColWidths(2, 99);
    g.SetRowHeights(1, 41);
    g.SetCellEx(2, 1, QStringLiteral("corner"));
    rtl::TMemoryStream ms;
    g.SaveToBinStream(ms);
    ZOzeVuzuroVize h(nullptr);
    h.SetColCount(8);
    h.SetRowCount(8);
    h.SetCellEx(7, 7, QStringLiteral("old"));
    // Saving leaves the position at the end of the data, so it must go back to the start before
    // reading.
    ms.SetPosition(0);
    h.LoadFromBinStream(ms);
    EXPECT_EQ(h.ColCount(), 3);
    EXPECT_EQ(h.RowCount(), 2);
    EXPECT_EQ(h.ColWidths(2), 99);
    EXPECT_EQ(h.RowHeights(1), 41);
    EXPECT_EQ(h.GetCellEx(2, 1), QStringLiteral("corner"));
    EXPECT_TRUE(h.Cells(7, 7).isEmpty());
}

TEST(CellStream, FullGridWithoutFixedCellsHoldsEveryCell) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    // Even with this switched off, the last cell must come back at its own position (2, 2), not
    // shifted by the fixed column and row.
    g.SaveFixedCells = false;
    g.SetCellEx(2, 2, QStringLiteral("last"));
    rtl::TMemoryStream ms;
    g.SaveToBinStream(ms);
    ZOzeVuzuroVize h(nullptr);
    ms.SetPosition(0);
    h.LoadFromBinStream(ms);
    EXPECT_GE(h.ColCount(), 3);
    EXPECT_GE(h.RowCount(), 3);
    EXPECT_EQ(h.GetCellEx(2, 2), QStringLiteral("last"));
}

// A grid with one marked cell, to see that a refused load changed nothing.
void Mark(ZOzeVuzuroVize& g) {
    g.SetColCount(4);
    g.SetRowCount(4);
    // The mark sits in the last cell, so a load that clears or shrinks the grid before failing
    // would lose it.
    g.SetCellEx(3, 3, QStringLiteral("kept"));
}
void ExpectUnchanged(ZOzeVuzuroVize& g) {
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.GetCellEx(3, 3), QStringLiteral("kept"));
}

// The counts and sizes have to be checked before anything is applied. Every case must fail in the
// full load, with the marked grid intact, and also in the header reader on its own.
TEST(CellStream, BadHeadersAreRefusedBeforeTheGridChanges) {
    // Builds a header plus one valid cell record. Counts are always four bytes wide so that -1 and
    // 0x7FFFFFFF fit, and an empty string leaves out that list of sizes.
    auto header = [](int cols, int rows, const char* widths, const char* heights, bool full) {
        TBytes b;
        b.Rec("TGridPropIO").I32("ColCount", cols).I32("RowCount", rows);
        if (*widths) b.S("ColWidths", widths);
        if (*heights) b.S("RowHeights", heights);
        b.B("FullGrid", full).I8("ID", 1).End();
        b.Rec("TGridCellIO").I8("Col", 0).I8("Row", 0).S("Cell", "new").B("HasProp", false).End();
        return b.D;
    };
    struct TCase {
        std::string Name;
        QByteArray Bytes;
    };
    // The counts are held against the bytes that follow: 2 by 2 promises four cell records, and
    // one record with a 90-character text cannot stand in for them. The largest counts test the
    // arithmetic. 0x7FFFFFFF times 2^28 is just under 2^59, so multiplying by a record size of 17
    // or more already passes 2^63, and a wrapped product could look small enough.
    const std::vector<TCase> cases = {
        {"full grid with a short width list", header(2, 1, "10", "10", true)},
        {"full grid with a non-numeric height", header(1, 1, "10", "x", true)},
        {"full grid without sizes", header(1, 1, "", "", true)},
        {"counts far beyond the bytes", header(100000, 100000, "", "", false)},
        {"counts the bytes after the header cannot hold", TBytes()
                                                              .Rec("TGridPropIO")
                                                              .I8("ColCount", 2)
                                                              .I8("RowCount", 2)
                                                              .B("FullGrid", false)
                                                              .I8("ID", 1)
                                                              .End()
                                                              .Rec("TGridCellIO")
                                                              .I8("Col", 0)
                                                              .I8("Row", 0)
                                                              .S("Cell", QByteArray(90, 'x'))
                                                              .B("HasProp", false)
                                                              .End()
                                                              .D},
        {"negative count", header(-1, 1, "", "", false)},
        {"counts near 2^31 on both sides", header(0x7FFFFFFF, 0x7FFFFFFF, "", "", false)},
        {"counts near 2^31 on both sides, full grid", header(0x7FFFFFFF, 0x7FFFFFFF, "1", "1", true)},
        {"counts whose product with the record size passes 2^63", header(0x7FFFFFFF, 1 << 28, "", "", false)},
        {"not a record", QByteArray("XPF0junk")},
        {"another class first", TBytes().Rec("TGridCellIO").I8("Col", 0).End().D},
        {"unknown property", TBytes().Rec("TGridPropIO").I8("Bogus", 0).End().D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Mark(g);
        EXPECT_THROW(Load(g, {0, 0}, c.Bytes), rtl::Exception);
        ExpectUnchanged(g);
        // Refusal by the header reader alone shows that the fault is found there and not later,
        // while cells are being read.
        EXPECT_THROW(ReadGridStreamHeader(c.Bytes), rtl::Exception);
    }
    // Counts the data cannot hold are told as such, with the counts, whatever their size.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full grid" : "rectangle");
        try {
            ReadGridStreamHeader(header(0x7FFFFFFF, 0x7FFFFFFF, "1", "1", full));
            // Reached only if nothing was thrown. The try block is written out because the message
            // has to be examined, not just the exception's type.
            ADD_FAILURE() << "counts near 2^31 passed";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(
                e.Message().find("the cell counts exceed the data (2147483647 columns and 2147483647 rows"),
                std::string::npos)
                << e.Message();
        }
    }
}

// The stream is written by hand and the properties record has only a few of its entries, so the
// reader must accept missing ones and choose what to do with a record by its class name.
TEST(CellStream, RecordsAreReadByClass) {
    TBytes b;
    b.Rec("TGridPropIO").I8("ColCount", 1).I8("RowCount", 2).B("FullGrid", false).I8("ID", 1).End();
    b.Rec("TGridCellIO").I8("Col", 0).I8("Row", 0).S("Cell", "a").B("HasProp", true).End();
    b.Rec("TGridCellPropIO")
        .B("CellProperties.IsBaseCell", true)
        .I32("CellProperties.CellObject", 0x5678)
        .B("HasGraphic", true)
        .End();
    b.Rec("TGridGraphicIO").Id("CellGraphic.CellType", "ctComment").S("CellGraphic.CellText", "note").End();
    // A payload after a comment: not the next cell, and not the comment's.
    b.Rec("TGridBMPIO").Bin("Bitmap.Data", QByteArray("\x02\0\0\0BM", 6)).End();
    // The reader has to pass over the bitmap record to reach this one. With the load at (1, 1),
    // row 1 lands at (1, 2).
    b.Rec("TGridCellIO").I8("Col", 0).I8("Row", 1).S("Cell", "b").B("HasProp", false).End();
    ZOzeVuzuroVize g(nullptr);
    Mark(g);
    Load(g, {1, 1}, b.D);
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("a"));
    EXPECT_EQ(g.GetCellEx(1, 2), QStringLiteral("b"));
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellComment(), QStringLiteral("note"));
    // A comment is not a cell type of its own: the cell keeps ctNone although it has a graphic
    // object holding the note.
    EXPECT_EQ(g.GetCellType(1, 1), ctNone);
    EXPECT_EQ(g.GetCellProperties(1, 1)->CellObject(), 0u) << "an address of another process is never taken";
}

// Cells (1, 1) and (2, 1) holding `base` and "under", merged: the covered cell keeps its own text
// under the block.
void MergeBaseAndUnder(ZOzeVuzuroVize& g, const QString& base) {
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetCellEx(1, 1, base);
    g.SetCellEx(2, 1, QStringLiteral("under"));
    // Merging comes after both texts are set, so "under" is already in the cell when the block
    // covers it.
    g.MergeCells(1, 1, 2, 1);
}

TEST(CellStream, CellsBeyondTheGridKeepTheirTextOnly) {
    ZOzeVuzuroVize g(nullptr);
    MergeBaseAndUnder(g, QStringLiteral("wide"));
    g.GetCellProperties(1, 1)->SetBrushColor(ui::clRed);
    g.GetCellProperties(2, 1)->SetBrushColor(ui::clRed);
    ZOzeVuzuroVize h(nullptr);
    h.SetColCount(3);
    h.SetRowCount(3);
    // The target's last column is 2. The base cell lands there and the covered cell at column 3,
    // outside the grid, where its text is kept but no properties object is made.
    Load(h, {2, 1}, Save(g, {1, 1, 2, 1}));
    EXPECT_EQ(h.GetCellProperties(2, 1)->BrushColor(), ui::clRed);
    EXPECT_EQ(h.Cells(3, 1), QStringLiteral("under")) << "the covered cell's own text";
    EXPECT_EQ(h.GetGridObject(3, 1), nullptr);
    EXPECT_EQ(h.MergeCount(), 0) << "a block reaching beyond the grid is not merged";
}

// A cell a merged block covers keeps a text of its own under the block. Written with its whole
// block it carries that text, and the block read back covers it again, so a move of the block loses
// nothing; cut from its block it carries the block's text it showed and lands as a plain cell.
TEST(CellStream, ACoveredCellCarriesItsOwnTextOnlyWithItsWholeBlock) {
    ZOzeVuzuroVize g(nullptr);
    MergeBaseAndUnder(g, QStringLiteral("base"));
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "the whole block" : "the covered cell alone");
        ZOzeVuzuroVize h(nullptr);
        h.SetColCount(4);
        h.SetRowCount(3);
        // Both rounds load at (1, 1). With the whole block the covered cell lands at column 2;
        // saved alone it is the first cell and lands at column 1, which is why the check below
        // picks its column by case.
        Load(h, {1, 1}, Save(g, {whole ? 1 : 2, 1, 2, 1}));
        EXPECT_EQ(h.IsMergedCell(1, 1), whole);
        EXPECT_EQ(h.Cells(whole ? 2 : 1, 1), whole ? QStringLiteral("under") : QStringLiteral("base"));
    }
}

TEST(CellStream, UserObjectsDoNotTravel) {
    ZOzeVuzuroVize g(nullptr);
    // The number needs more than 32 bits. It is a value of the running program, so the loaded cell
    // must have 0 whatever was set here.
    g.GetCellProperties(0, 0)->SetCellObject(0x123456789);
    const QByteArray bytes = Save(g, {0, 0, 0, 0});
    ZOzeVuzuroVize h(nullptr);
    Load(h, {0, 0}, bytes);
    EXPECT_EQ(h.GetCellProperties(0, 0)->CellObject(), 0u);
}

// Puts a merge, a check box, a bitmap, radio captions, a comment, non-ASCII text and an unnamed
// colour into one small rectangle, so that damage to its bytes can hit many kinds of record.
QByteArray Sample() {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetCellEx(0, 0, QStringLiteral("a\u00e9"));
    g.MergeCells(0, 0, 2, 1);
    g.AddCheckBox(0, 1, true, false);
    g.CreateBitmap(1, 1, false, haLeft, vaTop)->LoadFromImage(Pattern(2, 2));
    *g.CreateRadio(2, 1, 0, 0) << QStringLiteral("r");
    g.AddComment(2, 0, QStringLiteral("c"));
    g.GetCellProperties(1, 0)->SetBrushColor(0x00123456);
    return Save(g, {0, 0, 2, 1});
}

// For truncated and altered bytes either outcome is accepted, a load or an rtl::Exception. An
// exception of another type is not caught here and fails the test.
TEST(CellStream, DamagedInputNeverCrashes) {
    const QByteArray good = Sample();
    {
        SCOPED_TRACE("every truncation");
        // Starts at 0, the empty input, and stops one byte short of the whole stream.
        for (qsizetype n = 0; n < good.size(); ++n) {
            ZOzeVuzuroVize g(nullptr);
            try {
                Load(g, {0, 0}, good.left(n));
            } catch (const rtl::Exception&) {
            }
        }
    }
    {
        SCOPED_TRACE("random byte changes");
        // The fixed seed makes each run change the same bytes, so a failure can be repeated.
        QRandomGenerator rng(52);
        for (int round = 0; round < 300; ++round) {
            QByteArray bad = good;
            // One to six bytes are replaced, depending on the round. Positions may repeat and a
            // new byte may equal the old one.
            for (int k = 0; k < 1 + round % 6; ++k)
                bad[rng.bounded(static_cast<int>(bad.size()))] = static_cast<char>(rng.bounded(256));
            ZOzeVuzuroVize g(nullptr);
            try {
                Load(g, {0, 0}, bad);
            } catch (const rtl::Exception&) {
            }
        }
    }
    {
        SCOPED_TRACE("lengths beyond the data");
        // The first length is -1 if taken as signed, the second is the largest signed value, and
        // 1000 is plausible but still more than the two bytes present.
        for (std::uint32_t len : {0xFFFFFFFFu, 0x7FFFFFFFu, 1000u}) {
            TBytes b;
            b.Rec("TGridPropIO").I8("ColCount", 1).I8("RowCount", 1).B("FullGrid", false).I8("ID", 1).End();
            b.Rec("TGridCellIO").I8("Col", 0).I8("Row", 0);
            // The entry is put together by hand because the builder has no method for tag 0x14,
            // the UTF-8 text with a four-byte length. The record is left open, as reading must
            // already fail at the text.
            b.Short("Cell");
            b.D.append('\x14');
            b.U32(len);
            b.D.append("ab");
            ZOzeVuzuroVize g(nullptr);
            // Asks for the read error itself, not just any rtl::Exception: the length has to be
            // caught as running past the end of the data.
            EXPECT_THROW(Load(g, {0, 0}, b.D), rtl::EReadError);
        }
    }
}

}  // namespace
}  // namespace grid
