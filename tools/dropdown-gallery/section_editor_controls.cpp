// The editor controls of the grid's cells: spin edits of the four kinds, edits with a push button,
// unit edits, image speed buttons and the flat and coloured combos, each in its looks and states.
#include "gallery.h"

#include "grid/editing/edit_button.h"
#include "grid/editing/flat_combo.h"
#include "grid/editing/spin_edit.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/timers.h"

#include <QImage>
#include <QPainter>

namespace {

using namespace grid;
using namespace ui;

// Step from one row to the next: the controls are 24 high, so 10 pixels stay free below each.
constexpr int RowHeight = 34;
constexpr int ColumnWidth = 150;

// Left edge of a column, counted from 0 at the right of the row captions: Column(2) is
// RowCaptionWidth + 300. The controls are ColumnWidth - 12 = 138 wide, which leaves 12 pixels to
// the next column.
int Column(int index) {
    return gallery::RowCaptionWidth + index * ColumnWidth;
}

zazided::TZazIdedEdit* Spin(TWinControl* parent, int column, int top, zazided::TZazIdedType kind) {
    auto* s = new zazided::TZazIdedEdit(parent);
    s->SetParent(parent);
    s->SetBounds(Column(column), top, ColumnWidth - 12, 24);
    // The kind comes first; the caller then gives the value through the setter that fits it, such
    // as SetFloatValue for sptFloat.
    s->SetSpinType(kind);
    return s;
}

// Four rows of 34 pixels: from a top of 0 they stand at 0, 34, 68 and 102, and 136 is returned for
// the next group.
int SpinRows(TWinControl* parent, int top) {
    using namespace zazided;
    for (const bool themed : {false, true}) {
        gallery::RowCaption(parent, top, themed ? "Spin edit, themed" : "Spin edit, classic");
        auto* i = Spin(parent, 0, top, sptNormal);
        i->SetValue(42);
        auto* f = Spin(parent, 1, top, sptFloat);
        f->SetPrecision(2);
        f->SetFloatValue(3.14);
        auto* d = Spin(parent, 2, top, sptDate);
        // Now() is read while the form is built, so the date and the time differ from run to run,
        // unlike the fixed 42 and 3.14.
        d->SetDateValue(Now());
        auto* t = Spin(parent, 3, top, sptTime);
        t->SetTimeValue(Now());
        // The look is set in one place for all four kinds, so the two rows differ in nothing but
        // the theme.
        for (TZazIdedEdit* s : {i, f, d, t}) s->SetIsWinXP(themed);
        top += RowHeight;
    }

    gallery::RowCaption(parent, top, "Coloured, horizontal, off");
    auto* coloured = Spin(parent, 0, top, sptNormal);
    coloured->Button()->ButtonColor = RGB(214, 230, 250);
    coloured->Button()->ButtonColorHot = RGB(250, 220, 160);
    coloured->Button()->ButtonColorDown = RGB(160, 190, 240);
    // Called once, after the three colours are assigned, so that the button is told of the
    // complete set.
    coloured->Button()->ColorsChanged();
    auto* horizontal = Spin(parent, 1, top, sptNormal);
    horizontal->SetDirection(spHorizontal);
    auto* disabled = Spin(parent, 2, top, sptNormal);
    disabled->SetEnabled(false);
    auto* flat = Spin(parent, 3, top, sptNormal);
    flat->SetCtl3D(false);
    flat->SetSpinFlat(true);
    top += RowHeight;

    // The pointer over the up arrow: the hot state of the themed and the coloured look.
    gallery::RowCaption(parent, top, "Spin edit, arrow hot");
    auto* hotThemed = Spin(parent, 0, top, sptNormal);
    hotThemed->SetIsWinXP(true);
    auto* hotColoured = Spin(parent, 1, top, sptNormal);
    hotColoured->Button()->ButtonColor = RGB(214, 230, 250);
    hotColoured->Button()->ButtonColorHot = RGB(250, 220, 160);
    // The message goes straight to the up button, so the hot state shows without a real pointer.
    // It is sent after the look and colours are set, and no leave message follows it.
    for (TZazIdedEdit* s : {hotThemed, hotColoured}) s->Button()->UpButton()->Perform(CM_MOUSEENTER);
    return top + RowHeight;
}

DIVEvoz::TDivEvozBtn* EditButton(TWinControl* parent, int column, int top) {
    auto* e = new DIVEvoz::TDivEvozBtn(parent);
    e->SetParent(parent);
    e->SetBounds(Column(column), top, ColumnWidth - 12, 24);
    e->SetButtonCaption(QStringLiteral("..."));
    return e;
}

int EditButtonRows(TWinControl* parent, int top) {
    using namespace DIVEvoz;
    gallery::RowCaption(parent, top, "Edit with a button");
    auto* classic = EditButton(parent, 0, top);
    classic->SetText(QStringLiteral("classic"));
    classic->SetIsWinXP(false);
    auto* themed = EditButton(parent, 1, top);
    themed->SetText(QStringLiteral("themed"));
    themed->SetIsWinXP(true);
    auto* coloured = EditButton(parent, 2, top);
    coloured->SetText(QStringLiteral("coloured"));
    // IsWinXP is not touched for this edit, so the colour is shown on the default look.
    coloured->Button()->ButtonColor = RGB(214, 230, 250);
    auto* flat = EditButton(parent, 3, top);
    flat->SetText(QStringLiteral("flat, off"));
    flat->SetIsWinXP(false);
    flat->Button()->SetFlat(true);
    flat->SetEnabled(false);
    top += RowHeight;

    gallery::RowCaption(parent, top, "Unit edit, image button");
    const QStringList units{QStringLiteral("m"), QStringLiteral("mm"), QStringLiteral("km")};
    for (int i = 0; i < 2; ++i) {
        auto* u = new TZvgUnitEditBtn(parent);
        u->SetParent(parent);
        u->SetBounds(Column(i), top, ColumnWidth - 12, 24);
        u->SetUnits(&units);
        u->SetButtonCaption(QStringLiteral("..."));
        // Number and unit arrive as one text, with a unit from the list. The list is set earlier,
        // so it is in place when this text comes in.
        u->SetTextAndUnit(i == 0 ? QStringLiteral("12.5mm") : QStringLiteral("3km"));
        // Only the second edit sets the space to 0; the first keeps the default, so the two can be
        // compared.
        if (i == 1) u->SetUnitSpace(0);
    }
    // An image speed button drawing an image of its list (the grid's hover buttons).
    static TImageList images(16, 16);
    // The list is static because the buttons are given its address and stay after this function
    // returns. The check draws the star on the first call only, so a second build adds no
    // duplicate and index 0 stays the star.
    if (images.Count() == 0) {
        QImage star(16, 16, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is cleared before anything is painted.
        star.fill(Qt::transparent);
        QPainter p(&star);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(220, 160, 20));
        p.setPen(QColor(120, 80, 0));
        // Ten points, tips and inner corners in turn, clockwise from the top tip at (8, 1);
        // drawPolygon joins the last to the first.
        QPolygon outline;
        outline << QPoint(8, 1) << QPoint(10, 6) << QPoint(15, 6) << QPoint(11, 9) << QPoint(13, 15)
                << QPoint(8, 11) << QPoint(3, 15) << QPoint(5, 9) << QPoint(1, 6) << QPoint(6, 6);
        p.drawPolygon(outline);
        // The painter would otherwise stay active on the image until the end of the block, after
        // the image has been added.
        p.end();
        images.Add(star);
    }
    // Both buttons share the third column: 24 wide and 30 apart, the second one flat.
    for (int i = 0; i < 2; ++i) {
        auto* b = new TZvgSpeedButton(parent);
        b->SetParent(parent);
        b->SetBounds(Column(2) + i * 30, top, 24, 24);
        b->SetImages(&images);
        b->SetImageIndex(0);
        b->SetFlat(i == 1);
    }
    return top + RowHeight;
}

DevEzizu::TDevEzizuBox* Combo(TWinControl* parent, int column, int top) {
    auto* c = new DevEzizu::TDevEzizuBox(parent);
    c->SetParent(parent);
    c->SetBounds(Column(column), top, ColumnWidth - 12, 24);
    for (const char* item : {"Pasture", "Crop", "Tree"}) c->Items().Add(QString::fromUtf8(item));
    // The items must be in before this, as index 0 needs an entry to select; each combo thus
    // starts on "Pasture".
    c->SetItemIndex(0);
    return c;
}

int ComboRows(TWinControl* parent, int top) {
    using namespace DevEzizu;
    gallery::RowCaption(parent, top, "Combo");
    Combo(parent, 0, top);
    Combo(parent, 1, top)->SetFlat(true);
    auto* coloured = Combo(parent, 2, top);
    coloured->ButtonColor = RGB(214, 230, 250);
    coloured->ButtonTextColor = RGB(30, 60, 120);
    coloured->ButtonBorderColor = RGB(120, 150, 200);
    coloured->SetBorderColor(RGB(120, 150, 200));
    auto* off = Combo(parent, 3, top);
    off->SetFlat(true);
    off->SetEnabled(false);
    top += RowHeight;

    // The pointer over the drop button of a coloured combo, and a combo with a focus border.
    gallery::RowCaption(parent, top, "Combo, button hot");
    auto* hot = Combo(parent, 0, top);
    hot->ButtonColor = RGB(214, 230, 250);
    hot->ButtonColorHot = RGB(250, 220, 160);
    hot->ButtonTextColor = RGB(30, 60, 120);
    const int x = hot->Width() - 6;
    // The position is packed as the message expects it, y in the high word and x in the low. With
    // a width of 138, x is 132 and y is 5, a point 6 pixels inside the right edge, where the drop
    // button is.
    hot->Perform(WM_MOUSEMOVE, 0, static_cast<LPARAM>((5 << 16) | x));
    auto* underlined = Combo(parent, 1, top);
    underlined->SetFlat(true);
    underlined->FlatLineColor = RGB(40, 120, 200);
    top += RowHeight;

    // Caption labels around combos: left, above and right.
    gallery::RowCaption(parent, top + 18, "Combo with a label");
    struct Placed {
        TLabelPosition Position;
        const char* Caption;
        int Column;
    };
    const Placed placed[] = {
        {lpTopLeft, "Above", 0}, {lpTopCenter, "Centred", 1}, {lpBottomLeft, "Below", 2}};
    for (const Placed& p : placed) {
        // The combos stand 18 pixels below the top of the row, which leaves room for the labels
        // above them.
        auto* c = Combo(parent, p.Column, top + 18);
        c->SetLabelCaption(QString::fromUtf8(p.Caption));
        c->SetLabelPosition(p.Position);
    }
    auto* right = Combo(parent, 3, top + 18);
    // Narrowed from 138 to 90, so that the label on the right has 60 pixels before the column
    // ends.
    right->SetWidth(ColumnWidth - 60);
    right->SetLabelCaption(QStringLiteral("Right"));
    right->SetLabelPosition(lpRightCenter);
    // The second 18 leaves room for the label below the third combo.
    return top + 18 + RowHeight + 18;
}

}  // namespace

// Each group returns the top of the next one, so a row added to a group moves all that follows.
// The three take 136, 68 and 138 pixels, 342 in all.
int gallery::BuildEditorControls(TWinControl* parent, int top) {
    top = SpinRows(parent, top);
    top = EditButtonRows(parent, top);
    return ComboRows(parent, top);
}
