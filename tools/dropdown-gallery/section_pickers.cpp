// The gallery's section of the pickers: a detail drop-down with notes, a multi-column drop-down, a
// colour picker in each of its four styles and an image picker over a small image list, one under
// the other, an image picker whose list is a little shorter than its pop-up, and two short image
// lists, one of them narrower than its items.
#include "drop_down_row.h"
#include "gallery.h"
#include "grid/dropdowns/colour_picker.h"
#include "grid/dropdowns/detail_drop_down.h"
#include "grid/dropdowns/image_picker.h"
#include "grid/dropdowns/multi_column_drop_down.h"
#include "platform/ui/image_list.h"

#include <QImage>
#include <QPainter>

namespace gallery {

namespace {

// A 16 × 16 disc of one colour on transparency.
QImage Disc(QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    return image;
}

}  // namespace

int BuildPickers(ui::TWinControl* parent, int top) {
    // The image list lives as long as the program's form.
    static ui::TImageList images(16, 16);
    if (images.Count() == 0)
        for (QColor c : {QColor(200, 40, 40), QColor(40, 150, 40), QColor(40, 80, 200)}) images.Add(Disc(c));

    auto* detail = Place<grid::TDerOvurarIzazAziv>(parent, top, QStringLiteral("Detail:"));
    detail->Images = &images;
    detail->ItemHeight = 36;
    const char* notes[] = {"Ryegrass and <b>white clover</b>", "Lucerne, <i>dryland</i>",
                           "Oats for winter feed"};
    const char* captions[] = {"Paddock 1", "Paddock 2", "Paddock 3"};
    for (int i = 0; i < 3; ++i) {
        grid::TDetailItem& item = detail->Items().Add();
        item.SetCaption(QString::fromUtf8(captions[i]));
        item.SetImageIndex(i);
        item.Notes = QString::fromUtf8(notes[i]);
    }
    detail->SetItemIndex(1);
    top += kHeight + kGap;

    namespace mc = grid::ZazAdazeZidovoDodaZuda;
    auto* columns = Place<mc::TZazAdazeZidovoDodaZuda>(parent, top, QStringLiteral("Multi-column:"));
    columns->Images = &images;
    const struct {
        const char* Header;
        int Width;
        mc::TColumnType Type;
    } heads[] = {{"", 24, mc::ctImage}, {"Paddock", 90, mc::ctText}, {"Crop", 120, mc::ctText}};
    for (const auto& h : heads) {
        mc::TDropDownColumn& column = columns->Columns().Add();
        column.Header = QString::fromUtf8(h.Header);
        column.Width = h.Width;
        column.ColumnType = h.Type;
    }
    const char* crops[] = {"Ryegrass", "Lucerne", "Oats"};
    for (int i = 0; i < 3; ++i) {
        mc::TDropDownItem& item = columns->Items().Add();
        item.ImageIndex = i;
        item.Text = {QString(), QString::fromUtf8(captions[i]), QString::fromUtf8(crops[i])};
    }
    columns->SetLookupColumn(1);
    columns->SetItemIndex(0);
    top += kHeight + kGap;

    const struct {
        grid::TColorSelectionStyle Style;
        const char* Caption;
        ui::TColor Colour;
    } colours[] = {{grid::csList, "Colour list:", 0x008000},
                   {grid::csDiscrete, "Colour palette:", 0x59BB9B},
                   {grid::csColorCube, "Colour cube:", 0x0066FF},
                   {grid::csSpectrum, "Colour spectrum:", 0xC08040}};
    for (const auto& c : colours) {
        auto* picker = Place<grid::TVidAzeriRurizaVavaDezi>(parent, top, QString::fromUtf8(c.Caption));
        picker->AddDefaultColors();
        picker->ColorValueText = grid::cvtHTML;
        picker->SetColorSelectionStyle(c.Style);
        picker->SetSelectedColor(c.Colour);
        top += kHeight + kGap;
    }

    auto* image = Place<grid::TZezAdiveVediziReraDari>(parent, top, QStringLiteral("Image:"));
    image->Images = &images;
    image->Columns = 3;
    image->AddImagesFromImageList();
    image->SetItemIndex(2);
    top += kHeight + kGap;

    // An image list a little shorter than its pop-up, but taller than the room the header and
    // footer leave it: the pop-up widens by its scroll bar, so the images right of their captions
    // all show whole.
    static ui::TImageList paddocks(16, 16);
    if (paddocks.Count() == 0)
        for (QColor c : {QColor(200, 40, 40), QColor(40, 150, 40), QColor(40, 80, 200), QColor(220, 160, 0),
                         QColor(150, 40, 170), QColor(0, 170, 170)})
            paddocks.Add(Disc(c));
    auto* list = Place<grid::TZezAdiveVediziReraDari>(parent, top, QStringLiteral("Image list:"));
    list->Images = &paddocks;
    list->Layout = grid::ilCaptionLeft;
    list->AddImagesFromImageList();
    for (int i = 0; i < list->Items().Count(); ++i)
        list->Items().Items(i).SetCaption(QStringLiteral("Paddock %1").arg(i + 1));
    list->SetDropDownHeight(164);
    list->SetItemIndex(0);
    top += kHeight + kGap;

    // Two image lists of four, images right of their captions: one whose pop-up the user may make
    // shorter (it reopens at that size, wider by the scroll bar it then needs), and one whose
    // DropDownWidth is narrower than its items (its horizontal bar scrolls to the images).
    for (const bool narrow : {false, true}) {
        auto* four = Place<grid::TZezAdiveVediziReraDari>(
            parent, top, narrow ? QStringLiteral("Narrow list:") : QStringLiteral("Short list:"));
        four->Images = &paddocks;
        four->Layout = grid::ilCaptionLeft;
        four->AddImagesFromImageList();
        while (four->Items().Count() > 4) four->Items().Delete(four->Items().Count() - 1);
        for (int i = 0; i < four->Items().Count(); ++i)
            four->Items().Items(i).SetCaption(
                (narrow ? QStringLiteral("Paddock number %1") : QStringLiteral("Paddock %1")).arg(i + 1));
        if (narrow) four->SetDropDownWidth(90);
        four->SetItemIndex(0);
        top += kHeight + kGap;
    }
    return top;
}

}  // namespace gallery
