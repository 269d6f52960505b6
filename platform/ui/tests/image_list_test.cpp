/*
 * Checks picture lists and shell icons by their pixels and sizes. Pictures go into a TImageList,
 * are drawn on a small white Surface and read back from it, so that scaling, transparency and
 * disabled drawing show as colours. The shell icon test needs no canvas: it asks for icons by
 * index, by folder path and by file name.
 */
#include "platform/ui/image_list.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "harness.h"

using namespace ui;

namespace {

QImage Filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

struct Surface {
    Surface() : Image(40, 40, QImage::Format_RGB32), Canvas(&Image) { Image.fill(Qt::white); }
    TColor At(int x, int y) const { return FromQRgb(Image.pixel(x, y)); }
    // Has to stay ahead of Canvas, which is built on its address: members are constructed in the
    // order of declaration.
    QImage Image;
    TCanvas Canvas;
};

TEST(ImageList, AddsScalesDrawsAndCopiesPictures) {
    TImageList list(16, 16);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Add(Filled(16, 16, qRgb(255, 0, 0))), 0);
    EXPECT_EQ(list.Add(Filled(8, 4, qRgb(0, 0, 255))), 1);  // scaled to the list's size
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Image(1).size(), QSize(16, 16));

    Surface s;
    list.Draw(s.Canvas, 10, 10, 1);
    // Drawn at 10 with 16 pixels a side, the picture covers 10 to 25, so 9 and 26 stay white.
    EXPECT_EQ(s.At(10, 10), clBlue);
    EXPECT_EQ(s.At(25, 25), clBlue);
    EXPECT_EQ(s.At(26, 26), clWhite);
    EXPECT_EQ(s.At(9, 10), clWhite);
    list.Draw(s.Canvas, 0, 0, 5);  // outside the list: nothing
    EXPECT_EQ(s.At(0, 0), clWhite);

    // Disabled: grey at half strength over the background.
    Surface d;
    list.Draw(d.Canvas, 0, 0, 0, false);
    const TColor grey = d.At(5, 5);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    // Half strength over white leaves at least about 127 in each channel, however dark the grey
    // is.
    EXPECT_GT(GetRValue(grey), 100);

    // A transparent picture keeps what is under it; a copy to a bitmap lies on white.
    TImageList clear(4, 4);
    clear.Add(Filled(4, 4, qRgba(0, 0, 0, 0)));
    Surface t;
    t.Canvas.Brush.SetColor(clLime);
    t.Canvas.FillRect(TRect{0, 0, 4, 4});
    clear.Draw(t.Canvas, 0, 0, 0);
    EXPECT_EQ(t.At(1, 1), clLime);
    TBitmap b;
    EXPECT_TRUE(list.GetBitmap(0, b));
    EXPECT_EQ(b.Width(), 16);
    EXPECT_EQ(FromQRgb(b.Image().pixel(3, 3)), clRed);
    EXPECT_TRUE(clear.GetBitmap(0, b));
    EXPECT_EQ(FromQRgb(b.Image().pixel(1, 1)), clWhite);
    EXPECT_FALSE(list.GetBitmap(2, b));
}

TEST(ShellIcons, SizesIndexesAndFiles) {
    EXPECT_EQ(ShellIconSize(false), (TSize{16, 16}));
    EXPECT_EQ(ShellIconSize(true), (TSize{32, 32}));
    for (int i = 0; i < ShellStandInIconCount(); ++i) {
        const QImage small = ShellIcon(QString::number(i), false);
        ASSERT_FALSE(small.isNull()) << i;
        EXPECT_EQ(small.size(), QSize(16, 16));
        EXPECT_EQ(ShellIcon(QString::number(i), true).size(), QSize(32, 32));
    }
    // The indexes run from 0 to the count less one, so the count itself already gives no image.
    EXPECT_TRUE(ShellIcon(QString::number(ShellStandInIconCount()), false).isNull());
    EXPECT_TRUE(ShellIcon(QStringLiteral("-1"), false).isNull());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(ShellIcon(dir.path(), true).isNull());                           // an existing folder
    EXPECT_FALSE(ShellIcon(QStringLiteral("no such file.txt"), false).isNull());  // by name alone
}

}  // namespace
