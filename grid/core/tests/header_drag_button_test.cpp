// The header image of column and row drags: what the grid makes of it, and its painting (the
// corner cell's look, a plain caption centred on one line, an HTML caption with the grid's
// images).
#include <gtest/gtest.h>

#include <QImage>

#include "grid/core/header_drag_button.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/ui/class_registry.h"
#include "platform/ui/image_list.h"

namespace grid {
namespace {

constexpr ui::TColor kHeader = 0x3060C0;  // the corner cell's look, flat
constexpr int kW = 100, kH = 24;

struct TDragButtonHost {
    TDragButtonHost() : Host(200, 120) {
        G().SetVUDGradientFrom(kHeader);
        G().SetVUDGradientTo(kHeader);
        B().SetBounds(10, 10, kW + 2, kH + 2);  // a one-pixel frame around kW x kH
        B().SetVisible(true);
    }
    ZOzeVuzuroVize& G() { return *Host.G; }
    THeaderDragButton& B() { return *Host.G->MoveButton(); }
    // Paints the caption and answers the drawing calls.
    QStringList Paint(const QString& caption) {
        B().SetCaption(caption);
        QStringList log;
        B().Canvas().SetLog(&log);
        B().Repaint();
        B().Canvas().SetLog(nullptr);
        return log;
    }
    // The box around every pixel that differs from the cell's look, inside the cell's lines.
    QRect Ink() const {
        QRect box;
        for (int y = 0; y < kH - 1; ++y)
            for (int x = 0; x < kW - 1; ++x)
                if (Host.G->MoveButton()->SurfacePixel(x, y) != kHeader) box |= QRect(x, y, 1, 1);
        return box;
    }
    bool Shows(ui::TColor colour) const {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Host.G->MoveButton()->SurfacePixel(x, y) == colour) return true;
        return false;
    }
    TGridOnForm<ZOzeVuzuroVize> Host;
};

QStringList Matching(const QStringList& log, const QString& start) {
    QStringList out;
    for (const QString& l : log)
        if (l.startsWith(start)) out << l;
    return out;
}

TEST(HeaderDragButton, TheGridMakesItHiddenAndDisabledAndFreesIt) {
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    THeaderDragButton* b = g->MoveButton();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Grid(), g.get());
    EXPECT_EQ(b->Parent(), g.get());
    EXPECT_EQ(b->Owner(), g.get());
    EXPECT_FALSE(b->Visible());
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(b->Color(), ui::clBtnFace);
    EXPECT_EQ(b->BorderWidth(), 1);
    // A button of another owner forgets a grid that goes.
    THeaderDragButton other(nullptr);
    other.SetGrid(g.get());
    g.reset();
    EXPECT_EQ(other.Grid(), nullptr);
}

TEST(HeaderDragButton, TheClassIsMadeByItsRegisteredName) {
    GridUnitStartup();
    ui::TComponent owner(nullptr);
    ui::TComponent* made = ui::FindClass(QStringLiteral("THeaderDragButton"))(&owner);
    ASSERT_NE(dynamic_cast<THeaderDragButton*>(made), nullptr);
    EXPECT_EQ(made->Owner(), &owner);
}

TEST(HeaderDragButton, APlainCaptionIsCentredOnOneLineOverTheCornerCellsLook) {
    TDragButtonHost h;
    const QStringList texts = Matching(h.Paint(QStringLiteral("Salt")), QStringLiteral("DrawText"));
    ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
    // Centred both ways on one line, an ellipsis where it does not fit.
    const std::uint32_t flags = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS;
    EXPECT_TRUE(texts[0].contains(QStringLiteral(" %1 Salt").arg(flags, 0, 16))) << texts[0].toStdString();
    EXPECT_EQ(h.B().SurfacePixel(1, 1), kHeader);
    EXPECT_EQ(h.B().SurfacePixel(kW - 3, kH - 3), kHeader);
    const QRect ink = h.Ink();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left() + ink.right() + 1, kW, 4);
    EXPECT_NEAR(ink.top() + ink.bottom() + 1, kH, 6);
    EXPECT_LT(ink.width(), kW / 2);

    // A caption wider than the image is cut, not wrapped: still one line, inside the image.
    const QStringList wide =
        Matching(h.Paint(QStringLiteral("Salt and pepper and more salt again")), QStringLiteral("DrawText"));
    ASSERT_EQ(wide.size(), 1);
    EXPECT_TRUE(wide[0].contains(QStringLiteral(" %1 ").arg(flags, 0, 16)));
    const QRect cut = h.Ink();
    EXPECT_NEAR(cut.top() + cut.bottom() + 1, kH, 6);
    EXPECT_GT(cut.width(), kW / 2);
}

TEST(HeaderDragButton, ACaptionWithAClosingTagIsRenderedAsHTMLWithTheGridsImages) {
    struct TCase {
        const char* Name;
        QString Caption;
        bool Images;
        QString DrawnText;  // the run drawn
        bool Red;           // the red image shows
    };
    const TCase cases[] = {
        {"bold text", QStringLiteral("<b>Salt</b>"), false, QStringLiteral("Salt"), false},
        {"an image of the grid's list", QStringLiteral("<b>A</b><img src=\"idx:0\">"), true,
         QStringLiteral("A"), true},
        {"no list: the image draws nothing", QStringLiteral("<b>A</b><img src=\"idx:0\">"), false,
         QStringLiteral("A"), false},
        {"an opening tag alone is plain text", QStringLiteral("<b>Salt"), false, QStringLiteral("<b>Salt"),
         false},
    };
    ui::TImageList list(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    list.Add(red);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragButtonHost h;
        h.G().SetGridImages(c.Images ? &list : nullptr);
        const QStringList texts = Matching(h.Paint(c.Caption), QStringLiteral("DrawText"));
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& t : texts) EXPECT_FALSE(t.endsWith(c.Caption) && c.Caption != c.DrawnText);
        EXPECT_TRUE(texts.last().endsWith(QStringLiteral(" ") + c.DrawnText))
            << texts.join(u'\n').toStdString();
        EXPECT_EQ(h.Shows(ui::clRed), c.Red);
        EXPECT_EQ(h.B().SurfacePixel(kW - 3, kH - 3), kHeader);
    }
}

}  // namespace
}  // namespace grid
