/*
 * Drives a logging control on a small form through painting and checks both the order of its
 * messages and the pixels that end up on its surface. The fixture paints once and empties its
 * records, so each test starts from a red square on white and counts only its own messages. The
 * usual path is to make an area invalid, call Update(), which sends WM_PAINT before it returns,
 * and read pixels back. Later tests swap the paint handler or add controls of their own.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(0, 0, 200, 150));
        c = new TLogControl(form.get(), &log);
        c->SetName("c");
        c->SetParent(form.get());
        c->SetBounds(10, 10, 40, 30);
        c->SetColor(clWhite);
        c->Watched = {WM_PAINT, WM_ERASEBKGND, WM_NCPAINT};
        c->OnPaint = [this](TCanvas& canvas) {
            // The colour is read when the handler runs, so assigning fill changes no pixel until
            // the next paint. The square covers x and y from 5 to 14.
            canvas.Brush.SetColor(fill);
            canvas.FillRect(Rect(5, 5, 15, 15));
        };
        c->Update();
        c->Messages.clear();
        log.clear();
    }
    std::vector<std::string> log;
    std::unique_ptr<TForm> form;
    TLogControl* c = nullptr;
    TColor fill = clRed;
};

TEST_F(PaintTest, InvalidateIsQueuedAndUpdatePaintsSynchronously) {
    EXPECT_EQ(c->SurfacePixel(6, 6), clRed);
    fill = clBlue;
    c->Invalidate();
    EXPECT_TRUE(c->Of(WM_PAINT).empty());
    EXPECT_EQ(c->SurfacePixel(6, 6), clRed);
    c->Update();
    // The background is erased from inside WM_PAINT, before the control paints.
    EXPECT_EQ(log, (std::vector<std::string>{"c:WM_PAINT", "c:WM_ERASEBKGND"}));
    EXPECT_EQ(c->SurfacePixel(6, 6), clBlue);
    EXPECT_EQ(c->SurfacePixel(20, 20), clWhite);
    // Nothing invalid: nothing to paint.
    c->Update();
    EXPECT_EQ(c->Of(WM_PAINT).size(), 1u);
    // The Qt paint event paints what is invalid and shows the surface.
    fill = clGreen;
    c->Invalidate();
    // No Update() here: grab() renders the widget through Qt's own paint event, and the WM_PAINT
    // count rising from 1 to 2 shows that the pending area was painted on the way.
    const QImage shot = c->Widget()->grab().toImage();
    EXPECT_EQ(c->Of(WM_PAINT).size(), 2u);
    EXPECT_EQ(FromQRgb(shot.pixel(6, 6)), clGreen);
}

TEST_F(PaintTest, PaintingIsClippedToTheInvalidArea) {
    fill = clBlue;
    // The strip covers columns 0 to 7 and the square columns 5 to 14, so only columns 5 to 7 turn
    // blue. The false below asks for no erase.
    const TRect part = Rect(0, 0, 8, 30);
    c->InvalidateRect(&part, false);
    c->Update();
    EXPECT_EQ(c->SurfacePixel(6, 6), clBlue);  // inside the invalid strip
    EXPECT_EQ(c->SurfacePixel(10, 6), clRed);  // outside: the old picture stays
    EXPECT_TRUE(c->Of(WM_ERASEBKGND).empty());
}

TEST_F(PaintTest, OpaqueControlsAreNotErased) {
    c->SetControlStyle(c->ControlStyle() | csOpaque);
    c->Invalidate();
    c->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"c:WM_PAINT"}));
}

TEST_F(PaintTest, DrawingOutsidePaintGoesToTheSurfaceAndXorUndoesItself) {
    const QImage before = c->Surface().copy();
    TCanvas& canvas = c->Canvas();
    // XOR with white flips every colour bit, so red (255, 0, 0) becomes (0, 255, 255). The
    // identical line drawn again flips the bits back.
    canvas.Pen.SetMode(pmXor);
    canvas.Pen.SetColor(clWhite);
    canvas.MoveTo(0, 8);
    canvas.LineTo(40, 8);
    EXPECT_EQ(c->SurfacePixel(7, 8), RGB(0, 255, 255));  // red inverted
    EXPECT_EQ(c->SurfacePixel(30, 8), clBlack);          // white inverted
    EXPECT_TRUE(c->Of(WM_PAINT).empty());                // no repaint involved
    canvas.MoveTo(0, 8);
    canvas.LineTo(40, 8);
    canvas.Pen.SetMode(pmCopy);
    EXPECT_EQ(c->Surface(), before);
}

TEST_F(PaintTest, RedrawOffDropsInvalidationUntilTurnedOnAndInvalidatedAgain) {
    c->Perform(WM_SETREDRAW, 0);
    fill = clBlue;
    c->Invalidate();
    c->Update();
    EXPECT_TRUE(c->Of(WM_PAINT).empty());
    c->Perform(WM_SETREDRAW, 1);
    c->Update();
    EXPECT_TRUE(c->Of(WM_PAINT).empty());
    c->Invalidate();
    c->Update();
    EXPECT_EQ(c->Of(WM_PAINT).size(), 1u);
    EXPECT_EQ(c->SurfacePixel(6, 6), clBlue);
}

TEST_F(PaintTest, BorderIsPaintedAfterTheClient) {
    c->SetBorderWidth(2);
    c->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"c:WM_PAINT", "c:WM_ERASEBKGND", "c:WM_NCPAINT"}));
    // Two pixels go on each side: 40 - 4 = 36 and 30 - 4 = 26. Surface() includes the border while
    // SurfacePixel() counts from the client corner, so client (6, 6) and surface (8, 8) are the
    // same pixel.
    EXPECT_EQ(c->ClientRect(), Rect(0, 0, 36, 26));
    EXPECT_EQ(FromQRgb(c->Surface().pixel(0, 5)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(c->SurfacePixel(6, 6), clRed);  // client coordinates start inside the border
    EXPECT_EQ(FromQRgb(c->Surface().pixel(8, 8)), clRed);
}

TEST_F(PaintTest, GraphicControlsPaintOnTheirParentsSurface) {
    // Paint() draws in the dot's own coordinates, and the result lands on the form shifted by the
    // dot's position: columns 100 to 103 and rows 50 to 52.
    struct TDot : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        int Paints = 0;
        void Paint() override {
            ++Paints;
            Canvas().Brush.SetColor(clLime);
            Canvas().FillRect(ClientRect());
        }
    };
    auto* dot = new TDot(form.get());
    dot->SetParent(form.get());
    dot->SetBounds(100, 50, 4, 3);
    form->Update();
    EXPECT_EQ(dot->Paints, 1);
    EXPECT_EQ(form->SurfacePixel(100, 50), clLime);
    EXPECT_EQ(form->SurfacePixel(103, 52), clLime);
    EXPECT_EQ(form->SurfacePixel(104, 52), ColorToRGB(clBtnFace));
    // Moving it repaints both places.
    dot->SetBounds(120, 50, 4, 3);
    form->Update();
    EXPECT_EQ(form->SurfacePixel(100, 50), ColorToRGB(clBtnFace));
    EXPECT_EQ(form->SurfacePixel(121, 51), clLime);
    // Clicks on it go to it, in its own coordinates.
    std::vector<std::pair<int, int>> downs;
    dot->OnMouseDown = [&](TControl*, TMouseButton, TShiftState, int x, int y) { downs.push_back({x, y}); };
    uitest::MouseDown(dot, 1, 2);
    uitest::MouseUp(dot, 1, 2);
    EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(PaintTest, ResizingRepaintsAndReportsTheClientSize) {
    std::vector<TMessage> sizes;
    // Added before the resize so that its WM_SIZE is recorded. LParam carries the client width in
    // the low word and the height in the high word.
    c->Watched.insert(WM_SIZE);
    c->SetBounds(10, 10, 60, 45);
    ASSERT_EQ(c->Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(LoWord(c->Of(WM_SIZE)[0].LParam), 60);
    EXPECT_EQ(HiWord(c->Of(WM_SIZE)[0].LParam), 45);
    c->Update();
    EXPECT_EQ(c->Surface().width(), 60);
    EXPECT_EQ(c->SurfacePixel(55, 40), clWhite);
    EXPECT_EQ(c->SurfacePixel(6, 6), clRed);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
    // Rows in different colours, so the move is visible.
    c->OnPaint = [](TCanvas& canvas) {
        for (int y = 0; y < 30; ++y) {
            canvas.Pen.SetColor(RGB(y * 8, 0, 0));
            canvas.MoveTo(0, y);
            canvas.LineTo(40, y);
        }
    };
    c->Repaint();
    const TRect area = Rect(0, 10, 40, 30);
    // Within rows 10 to 29 the picture moves up by 4: rows 14 to 29 land on 10 to 25, and rows 26
    // to 29 have no source left. Those four rows are the invalid region.
    c->ScrollWindow(0, -4, &area, &area);
    EXPECT_EQ(c->SurfacePixel(3, 10), RGB(14 * 8, 0, 0));  // row 14 now shows at row 10
    EXPECT_EQ(c->SurfacePixel(3, 9), RGB(9 * 8, 0, 0));    // outside the clip: untouched
    EXPECT_EQ(c->InvalidRegion(), QRegion(0, 26, 40, 4));
    c->Messages.clear();
    c->Update();
    EXPECT_EQ(c->Of(WM_PAINT).size(), 1u);
    EXPECT_EQ(c->SurfacePixel(3, 27), RGB(27 * 8, 0, 0));
    // Without a rectangle the child controls move along.
    auto* child = new TLogControl(form.get());
    child->SetParent(c);
    child->SetBounds(5, 5, 10, 10);
    c->ScrollWindow(3, 0);
    EXPECT_EQ(child->Left(), 8);
}

TEST_F(PaintTest, ExtraNonClientAreaShrinksTheClientAndIsPaintedInNcPaint) {
    // A control with a 12-pixel strip on the right, as a vertical scroll bar takes.
    struct TStrip : TLogControl {
        using TLogControl::TLogControl;
        int Strip = 0;
        // Left, top, right and bottom. With a strip of 12 the 50 by 40 control keeps a client of
        // 50 - 1 - 13 = 36 by 40 - 2 = 38.
        TRect NonClientInsets() const override { return {1, 1, 1 + Strip, 1}; }
        void WndProc(TMessage& m) override {
            // The base class runs first so that the strip is drawn over its work. The window
            // canvas counts from the outer corner, putting the strip at columns 37 to 48.
            TLogControl::WndProc(m);
            if (m.Msg == WM_NCPAINT && Strip > 0) {
                auto canvas = GetWindowCanvas();
                canvas->Brush.SetColor(clBtnFace);
                canvas->FillRect(Rect(Width() - 1 - Strip, 1, Width() - 1, Height() - 1));
            }
        }
    };
    auto* s = new TStrip(form.get());
    s->SetParent(form.get());
    s->SetBounds(60, 10, 50, 40);
    s->Watched = {WM_SIZE};
    s->Strip = 12;
    // Strip is a plain field, so the control has to be told that its insets changed. WM_SIZE
    // follows although the bounds stay the same.
    s->NonClientChanged();
    EXPECT_EQ(s->ClientRect(), Rect(0, 0, 36, 38));
    ASSERT_EQ(s->Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(LoWord(s->Of(WM_SIZE)[0].LParam), 36);
    s->OnPaint = [](TCanvas& canvas) {
        canvas.Brush.SetColor(clRed);
        canvas.FillRect(Rect(0, 0, 1000, 1000));  // the clip keeps it in the client area
    };
    s->Update();
    EXPECT_EQ(s->SurfacePixel(35, 5), clRed);
    EXPECT_EQ(FromQRgb(s->Surface().pixel(40, 5)), ColorToRGB(clBtnFace));
    // Mouse positions are client positions.
    s->Watched = {WM_LBUTTONDOWN};
    uitest::MouseDown(s, 2, 3);
    uitest::MouseUp(s, 2, 3);
    ASSERT_EQ(s->Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(XFromLParam(s->Of(WM_LBUTTONDOWN)[0].LParam), 2);
}

}  // namespace
