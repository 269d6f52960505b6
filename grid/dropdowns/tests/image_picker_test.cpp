// The image picker: loading a folder, the index writers and their events, a picture winning over
// an image-list image in the edit and in the pop-up, and Esc after moving with the arrows.
#include "grid/dropdowns/image_picker.h"

#include "picker_fixture.h"
#include "platform/ui/image_list.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

using dropdowntest::PickerFixture;
using grid::TZezAdiveVediziReraDari;

QImage Filled(QRgb colour, int size = 8) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ImagePickerTest : public PickerFixture<TZezAdiveVediziReraDari> {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        edit->OnChange = [this](ui::TControl*) { events += QStringLiteral("change;"); };
        edit->OnSelect = [this](ui::TControl*) { events += QStringLiteral("select;"); };
    }
    QString events;
};

TEST_F(ImagePickerTest, AFolderGivesAnItemPerEntryAndSubFoldersStayEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(Filled(qRgb(255, 0, 0)).save(dir.filePath(QStringLiteral("a.png")), "PNG"));
    ASSERT_TRUE(Filled(qRgb(0, 0, 255), 6).save(dir.filePath(QStringLiteral("b.BMP")), "BMP"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile broken(dir.filePath(QStringLiteral("c.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    edit->AddImagesFromFolder(dir.filePath(QStringLiteral("*.*")), true);
    ASSERT_EQ(edit->Items().Count(), 4);
    struct Case {
        const char* caption;
        int width;
    };
    const Case cases[] = {{"a.png", 8}, {"b.BMP", 6}, {"c.png", 0}, {"sub", 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(edit->Items().Items(i).Caption(), QString::fromUtf8(cases[i].caption));
        EXPECT_EQ(edit->Items().Items(i).Image().Width(), cases[i].width) << cases[i].caption;
    }
    // The mask matches without regard to case; nothing is cleared first.
    edit->AddImagesFromFolder(dir.filePath(QStringLiteral("*.bmp")), false);
    ASSERT_EQ(edit->Items().Count(), 5);
    EXPECT_EQ(edit->Items().Items(4).Image().Width(), 6);
    EXPECT_TRUE(edit->Items().Items(4).Caption().isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ImagePickerTest, IndexWritersAndTheirEvents) {
    for (int i = 0; i < 3; ++i) edit->Items().Add().SetImageIndex(10 + i);
    edit->SetItemIndex(1);
    EXPECT_EQ(events, QStringLiteral("change;select;"));
    events.clear();
    edit->SetItemIndex(1);  // its own value
    edit->SetItemIndex(3);  // the item count
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->ImageIndex(), 11);

    edit->SetImageIndex(12);
    EXPECT_EQ(edit->ItemIndex(), 2);
    events.clear();
    edit->SetImageIndex(99);  // no item shows it
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->ImageIndex(), -1);
    EXPECT_EQ(events, QStringLiteral("change;select;"));
}

TEST_F(ImagePickerTest, APictureWinsOverTheImageIndex) {
    ui::TImageList images(8, 8);
    images.Add(Filled(qRgb(0, 0, 255)));
    edit->Images = &images;
    edit->SetBounds(10, 20, 200, 40);
    grid::TImageItem& item = edit->Items().Add();
    item.SetImageIndex(0);
    ui::TPngImage png;
    png.SetImage(Filled(qRgb(255, 0, 0)));
    item.Image().SetGraphic(&png);
    edit->Items().Add().SetImageIndex(0);  // the list's image alone
    edit->SetItemIndex(0);

    edit->Repaint();
    const ui::TRect r = edit->EditRectSet();
    const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    EXPECT_EQ(edit->SurfacePixel(cx, cy), 0x0000FF);

    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    grid::TCustomItemSelector* panel = edit->ItemSelector()->Panel();
    panel->Repaint();
    for (int i = 0; i < 2; ++i) {
        const ui::TRect cell = panel->GetItemRect(i);
        const ui::TColor expected = i == 0 ? 0x0000FF : 0xFF0000;
        EXPECT_EQ(panel->SurfacePixel(cell.Left + 4 + 4, (cell.Top + cell.Bottom) / 2), expected) << i;
    }
    edit->HideDropDown(true);
}

TEST_F(ImagePickerTest, AListTallerThanThePopupGrowsByTheScrollBarAndEveryImageCanBeClicked) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 12; ++i) images.Add(Filled(qRgb(20 * i, 100, 200), 16));
    edit->Images = &images;
    edit->AddImagesFromImageList();
    for (int i = 0; i < 12; ++i) edit->Items().Items(i).SetCaption(QStringLiteral("Image %1").arg(i));
    edit->SetDropDownHeight(120);
    ExpectEveryItemReachable(*edit, [&] { return edit->ItemIndex(); });
    edit->Images = nullptr;
}

// DropDownHeight around the list's own height, with the header and footer shown: the bars are
// decided at the height the docked list gets, so a pop-up a little taller than the list still
// overflows beside the strips and widens by the bar. Images alone make a list narrower than the
// pop-up's minimum width; with captions it is wider, and a bar decided at the wrong height would
// cover the captions' ends and bring a horizontal bar.
TEST_F(ImagePickerTest, ThePopupsBarsFollowTheRoomTheDockedListGets) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 5; ++i) images.Add(Filled(qRgb(40 * i, 100, 200), 16));
    edit->Images = &images;
    edit->AddImagesFromImageList();
    ASSERT_TRUE(edit->DropDownHeader().Visible());
    ASSERT_TRUE(edit->DropDownFooter().Visible());
    const int around = edit->StripsHeight() + 2 * edit->DropDownBorderWidth;
    for (const bool captions : {false, true}) {
        SCOPED_TRACE(captions ? "with captions" : "images alone");
        for (int i = 0; i < 5; ++i)
            edit->Items().Items(i).SetCaption(captions ? QStringLiteral("Paddock number %1").arg(i)
                                                       : QString());
        edit->SetDropDownHeight(0);
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        const int listWidth = edit->ItemSelector()->Panel()->Width();
        const int listHeight = edit->ItemSelector()->Panel()->Height();
        edit->HideDropDown(true);
        if (!captions) {
            EXPECT_EQ(listWidth, 24 + 4);  // a 16-pixel image with its 4-pixel insets, in the margins
            EXPECT_EQ(listHeight, 5 * 24 + 4);
        } else {
            EXPECT_GT(listWidth, grid::kMinPopupWidth);
        }
        struct Case {
            const char* what;
            int height;
        };
        for (const Case c :
             {Case{"automatic", 0}, Case{"below the list", listHeight - 30},
              Case{"equal to the list", listHeight}, Case{"just above the list", listHeight + 2},
              Case{"one short of the strips", listHeight + around - 1},
              Case{"holding list and strips", listHeight + around},
              Case{"far above the list", listHeight + 200}}) {
            SCOPED_TRACE(c.what);
            edit->SetDropDownHeight(c.height);
            edit->ResetDropDownSize();
            edit->SetItemIndex(-1);
            ExpectEveryItemReachable(*edit, [&] { return edit->ItemIndex(); });
        }
    }
    edit->Images = nullptr;
}

// A DropDownWidth narrower than the captions: the pop-up heightens by the horizontal bar and that
// bar shows, scrolling to the items' right ends, so the rows keep their whole room.
TEST_F(ImagePickerTest, APopupNarrowerThanItsItemsShowsTheHorizontalBarItGrewFor) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 4; ++i) images.Add(Filled(qRgb(40 * i, 100, 200), 16));
    edit->Images = &images;
    edit->Layout = grid::ilCaptionLeft;  // the images at the items' right ends
    edit->AddImagesFromImageList();
    for (int i = 0; i < 4; ++i) edit->Items().Items(i).SetCaption(QStringLiteral("Paddock number %1").arg(i));
    edit->ShowDropDown();
    const int listWidth = edit->ItemSelector()->Panel()->Width();
    const int listHeight = edit->ItemSelector()->Panel()->Height();
    edit->HideDropDown(true);
    ASSERT_GT(listWidth, 120);
    const int around = edit->StripsHeight() + 2 * edit->DropDownBorderWidth;
    const int bar = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    struct Case {
        const char* what;
        int width, height;
        bool vert;
        int formWidth, formHeight;
    };
    for (const Case c :
         {Case{"automatic height", 100, 0, false, 100, listHeight + around + bar},
          Case{"a height for the list", 100, listHeight + around, false, 100, listHeight + around + bar},
          Case{"a height below the list", 100, listHeight, true, 100 + bar, listHeight + bar},
          Case{"wide enough", listWidth + 2, 0, false, listWidth + 2, listHeight + around}}) {
        SCOPED_TRACE(c.what);
        edit->SetDropDownWidth(c.width);
        edit->SetDropDownHeight(c.height);
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        grid::TZvCustomItemSelector* s = edit->ItemSelector();
        EXPECT_EQ(s->HorzScrollBar().IsScrollBarVisible(), c.width < listWidth + 2);
        EXPECT_EQ(s->VertScrollBar().IsScrollBarVisible(), c.vert);
        EXPECT_EQ(edit->DropDownForm()->Width(), c.formWidth);
        EXPECT_EQ(edit->DropDownForm()->Height(), c.formHeight);
        if (!c.vert) {
            EXPECT_EQ(s->ClientHeight(), listHeight) << "the rows keep their room";
        }
        ExpectNoItemBeyondTheBars(*edit);
        edit->HideDropDown(true);
    }
    edit->Images = nullptr;
}

// The size remembered from the last opening wins over the computed one, and the bars are decided at
// it: a pop-up the user made shorter, or whose list grew since, widens by the vertical bar it now
// needs (once: the next opening keeps that size); one made narrower shows the horizontal bar and
// heightens by what the rows lack beside it; one made larger keeps its size without bars.
TEST_F(ImagePickerTest, AReopenedPopupDecidesItsBarsAtTheSizeItOpensWith) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 12; ++i) images.Add(Filled(qRgb(20 * i, 100, 200), 16));
    edit->Images = &images;
    edit->Layout = grid::ilCaptionLeft;
    const int bar = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    struct Case {
        const char* what;
        int dw, dh;    // the user's change of the pop-up's size while open
        int addItems;  // items added after closing (as wide as the first four)
        bool vert, horz;
        int grownWidth, grownHeight;  // the reopened pop-up beyond the remembered size
    };
    for (const Case c : {Case{"made shorter", 0, -40, 0, true, false, bar, 0},
                         Case{"list grown", 0, 0, 6, true, false, bar, 0},
                         Case{"made narrower", -30, 0, 0, false, true, 0, bar},
                         Case{"made larger", 30, 30, 0, false, false, 0, 0}}) {
        SCOPED_TRACE(c.what);
        edit->Items().Clear();
        edit->AddImagesFromImageList();
        while (edit->Items().Count() > 4) edit->Items().Delete(edit->Items().Count() - 1);
        for (int i = 0; i < 4; ++i)
            edit->Items().Items(i).SetCaption(QStringLiteral("Paddock number %1").arg(i));
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        grid::TDropDownForm& popup = *edit->DropDownForm();
        const int w = popup.Width() + c.dw, h = popup.Height() + c.dh;
        popup.SetBounds(popup.Left(), popup.Top(), w, h);
        uitest::PressKey(Qt::Key_Escape);
        ASSERT_FALSE(edit->DroppedDown());
        for (int i = 0; i < c.addItems; ++i)
            edit->Items().Add().SetCaption(QStringLiteral("Paddock number %1").arg(4 + i));
        for (const int opening : {1, 2}) {
            SCOPED_TRACE(opening);
            edit->ShowDropDown();
            EXPECT_EQ(popup.Width(), w + c.grownWidth);
            EXPECT_EQ(popup.Height(), h + c.grownHeight);
            EXPECT_EQ(edit->ItemSelector()->VertScrollBar().IsScrollBarVisible(), c.vert);
            EXPECT_EQ(edit->ItemSelector()->HorzScrollBar().IsScrollBarVisible(), c.horz);
            ExpectNoItemBeyondTheBars(*edit);
            uitest::PressKey(Qt::Key_Escape);
        }
    }
    edit->Images = nullptr;
}

// A pop-up the user left both narrower and shorter than its items reopens at that size with both
// bars shown, each scrolling to the items it covers: the short and narrow lists of four and the
// list of six made small, as on the gallery.
TEST_F(ImagePickerTest, AReopenedPopupNeedingBothBarsShowsThem) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 6; ++i) images.Add(Filled(qRgb(40 * i, 100, 200), 16));
    edit->Images = &images;
    edit->Layout = grid::ilCaptionLeft;
    struct Case {
        const char* what;
        const char* caption;
        int items, dropDownWidth, dropDownHeight;
        int width, height;  // the size the user leaves the pop-up at
    };
    for (const Case c : {Case{"short list", "Paddock %1", 4, 0, 0, 80, 116},
                         Case{"list of six", "Paddock %1", 6, 0, 164, 87, 188},
                         Case{"narrow list", "Paddock number %1", 4, 90, 0, 130, 123}}) {
        SCOPED_TRACE(c.what);
        edit->Items().Clear();
        edit->AddImagesFromImageList();
        while (edit->Items().Count() > c.items) edit->Items().Delete(edit->Items().Count() - 1);
        for (int i = 0; i < c.items; ++i)
            edit->Items().Items(i).SetCaption(QString::fromUtf8(c.caption).arg(i + 1));
        edit->SetDropDownWidth(c.dropDownWidth);
        edit->SetDropDownHeight(c.dropDownHeight);
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        grid::TDropDownForm& popup = *edit->DropDownForm();
        popup.SetBounds(popup.Left(), popup.Top(), c.width, c.height);
        uitest::PressKey(Qt::Key_Escape);
        ASSERT_FALSE(edit->DroppedDown());
        for (const int opening : {1, 2}) {
            SCOPED_TRACE(opening);
            edit->ShowDropDown();
            grid::TZvCustomItemSelector* s = edit->ItemSelector();
            EXPECT_TRUE(s->VertScrollBar().IsScrollBarVisible());
            EXPECT_TRUE(s->HorzScrollBar().IsScrollBarVisible());
            ExpectNoItemBeyondTheBars(*edit);
            // A click on each bar's far arrow scrolls the list; none reaches the items behind.
            const int item = edit->ItemIndex();
            for (const int bar : {ui::SB_HORZ, ui::SB_VERT}) {
                const ui::TRect r = s->WindowScrollBars().BarRect(bar);
                const int x = bar == ui::SB_HORZ ? r.Right - 4 : (r.Left + r.Right) / 2;
                const int y = bar == ui::SB_HORZ ? (r.Top + r.Bottom) / 2 : r.Bottom - 4;
                uitest::MouseDown(s, x, y);
                uitest::MouseUp(s, x, y);
                ASSERT_TRUE(edit->DroppedDown());
            }
            EXPECT_GT(s->HorzScrollBar().Position(), 0);
            EXPECT_GT(s->VertScrollBar().Position(), 0);
            EXPECT_EQ(edit->ItemIndex(), item);
            uitest::PressKey(Qt::Key_Escape);
        }
    }
    edit->Images = nullptr;
}

// A list scrolled sideways whose horizontal bar goes at a later opening starts at its left end
// again: no item stays cut off at its left with no bar to scroll it back.
TEST_F(ImagePickerTest, TheHorizontalBarGoingScrollsTheListBackToItsLeftEnd) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 4; ++i) images.Add(Filled(qRgb(40 * i, 100, 200), 16));
    edit->Images = &images;
    edit->Layout = grid::ilCaptionLeft;
    struct Case {
        const char* what;
        int dropDownWidth, dropDownHeight;  // the opening scrolled sideways
        int width, height;                  // the pop-up's size then left by the user (0: as it opened)
        int beyondList;                     // after scrolling, made this much wider than the list, 60 high
        int newDropDownWidth;               // for the next opening, its size computed again (-1: remembered)
        const char* caption;                // the captions at the next opening
    };
    for (const Case c :
         {Case{"made wide enough", 90, 0, 0, 0, 0, 0, "Paddock number %1"},
          Case{"made wide enough beside the vertical bar", 90, 60, 0, 0, 0, 0, "Paddock number %1"},
          Case{"captions shortened", 90, 0, 0, 0, 0, -1, "P%1"},
          Case{"from both bars", 0, 0, 80, 116, 0, 0, "Paddock number %1"},
          Case{"widened to lack less than the vertical bar", 90, 0, 0, 0, 5, -1, "Paddock number %1"}}) {
        SCOPED_TRACE(c.what);
        edit->Items().Clear();
        edit->AddImagesFromImageList();
        for (int i = 0; i < 4; ++i)
            edit->Items().Items(i).SetCaption(QStringLiteral("Paddock number %1").arg(i + 1));
        edit->SetDropDownWidth(c.dropDownWidth);
        edit->SetDropDownHeight(c.dropDownHeight);
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        grid::TDropDownForm& popup = *edit->DropDownForm();
        grid::TZvCustomItemSelector* s = edit->ItemSelector();
        if (c.width > 0) {
            popup.SetBounds(popup.Left(), popup.Top(), c.width, c.height);
            uitest::PressKey(Qt::Key_Escape);
            edit->ShowDropDown();
        }
        ASSERT_TRUE(s->HorzScrollBar().IsScrollBarVisible());
        ui::SendMessage(s, ui::WM_HSCROLL, ui::SB_BOTTOM, 0);
        if (c.beyondList > 0)
            popup.SetBounds(popup.Left(), popup.Top(),
                            s->Panel()->Width() + 2 * edit->DropDownBorderWidth + c.beyondList, 60);
        ASSERT_LT(s->Panel()->Left(), 0);
        uitest::PressKey(Qt::Key_Escape);
        for (int i = 0; i < 4; ++i)
            edit->Items().Items(i).SetCaption(QString::fromUtf8(c.caption).arg(i + 1));
        if (c.newDropDownWidth >= 0) {
            edit->SetDropDownWidth(c.newDropDownWidth);
            edit->ResetDropDownSize();
        }
        edit->ShowDropDown();
        EXPECT_FALSE(s->HorzScrollBar().IsScrollBarVisible());
        EXPECT_EQ(s->HorzScrollBar().Position(), 0);
        EXPECT_EQ(s->Panel()->Left(), 0);
        ExpectNoItemBeyondTheBars(*edit);
        uitest::PressKey(Qt::Key_Escape);
    }
    edit->Images = nullptr;
}

// A reopened pop-up that widens by its bar near the work area's right edge moves left as the
// opening keeps any pop-up inside the work area; one placed by OnGetDropDownPos keeps its place
// and only grows.
TEST_F(ImagePickerTest, AReopenedPopupWidenedNearTheRightEdgeStaysInsideTheWorkArea) {
    ui::TImageList images(16, 16);
    for (int i = 0; i < 4; ++i) images.Add(Filled(qRgb(40 * i, 100, 200), 16));
    edit->Images = &images;
    edit->Layout = grid::ilCaptionLeft;
    edit->AddImagesFromImageList();
    for (int i = 0; i < 4; ++i) edit->Items().Items(i).SetCaption(QStringLiteral("Paddock %1").arg(i + 1));
    const int workRight = 1024, bar = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed by the program" : "placed below the edit");
        edit->OnGetDropDownPos = nullptr;
        edit->ResetDropDownSize();
        edit->ShowDropDown();
        grid::TDropDownForm& popup = *edit->DropDownForm();
        const int w = popup.Width(), h = popup.Height() - 40;
        // The edit moved so the pop-up's right edge lies 5 pixels inside the work area.
        const int shift = workRight - w - 5 - popup.Left();
        popup.SetBounds(popup.Left(), popup.Top(), w, h);
        uitest::PressKey(Qt::Key_Escape);
        form->SetBounds(form->Left() + shift, form->Top(), form->Width(), form->Height());
        const ui::TPoint at{workRight - w - 5, 300};
        if (placed) edit->OnGetDropDownPos = [&at](ui::TControl*, ui::TPoint& p) { p = at; };
        edit->ShowDropDown();
        EXPECT_EQ(popup.Width(), w + bar);
        EXPECT_EQ(popup.Height(), h);
        if (placed) {
            EXPECT_EQ(popup.Left(), at.X);
            EXPECT_EQ(popup.Top(), at.Y);
        } else {
            EXPECT_EQ(popup.Left() + popup.Width(), workRight);
        }
        ExpectNoItemBeyondTheBars(*edit);
        uitest::PressKey(Qt::Key_Escape);
        form->SetBounds(form->Left() - shift, form->Top(), form->Width(), form->Height());
    }
    edit->OnGetDropDownPos = nullptr;
    edit->Images = nullptr;
}

TEST_F(ImagePickerTest, EscRestoresTheSelectionOfTheOpening) {
    for (const char* c : {"Apple", "Banana", "Cherry", "Damson"})
        edit->Items().Add().SetCaption(QString::fromUtf8(c));
    edit->SetItemIndex(1);
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Down);
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(edit->ItemIndex(), 3);
    EXPECT_TRUE(edit->DroppedDown());
    uitest::PressKey(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->ItemIndex(), 1);
    // Closed: the arrows step the picker's own selection, without wrapping.
    uitest::PressKey(Qt::Key_Up);
    uitest::PressKey(Qt::Key_Up);
    EXPECT_EQ(edit->ItemIndex(), 0);
    // Type-ahead from the selection.
    Type('d');
    EXPECT_EQ(edit->ItemIndex(), 3);
}

}  // namespace
