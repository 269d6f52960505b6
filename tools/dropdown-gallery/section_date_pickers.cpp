// The gallery's section of the date pickers: the flat picker in its plain, Metro and coloured
// looks, and the date-and-time picker in its three kinds, one with a check box and a label.
#include "gallery.h"
#include "grid/editing/date_time_editor.h"
#include "grid/editing/flat_date_picker.h"
#include "platform/rtl/dates.h"

namespace gallery {

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 21;
constexpr int kGap = 10;
const rtl::TDateTime kShown = rtl::EncodeDate(2023, 1, 31) + rtl::EncodeTime(14, 30, 0, 0);

}  // namespace

int BuildDatePickers(ui::TWinControl* parent, int top) {
    using grid::RidIvevUrerAridud::TRidIvevUrerAridud;
    using grid::VazOdidEderArirod::TVazOdidEderArirod;
    RowCaption(parent, top, "Date picker:");
    int x = RowCaptionWidth;
    for (int look = 0; look < 3; ++look) {
        auto* p = new TRidIvevUrerAridud(parent);
        p->SetParent(parent);
        p->SetBounds(x, top, kWidth, kHeight);
        p->SetFormat(QStringLiteral("dd/MM/yyyy"));
        p->SetDate(kShown);
        if (look >= 1) {
            p->SetMetroStyle(true);
            p->SetBorderColor(ui::RGB(0x7F, 0x9D, 0xB9));
        }
        if (look == 2) {
            p->ButtonColor = ui::RGB(0x3C, 0x78, 0xD8);
            p->ButtonColorHot = ui::RGB(0x5A, 0x96, 0xF0);
            p->ButtonColorDown = ui::RGB(0x28, 0x5A, 0xB4);
            p->ButtonTextColor = ui::clWhite;
        }
        x += kWidth + kGap;
    }
    top += kHeight + kGap;
    RowCaption(parent, top, "Date and time:");
    x = RowCaptionWidth;
    const grid::VazOdidEderArirod::TZvDateTimeKind kinds[] = {grid::VazOdidEderArirod::dkDateTime,
                                                              grid::VazOdidEderArirod::dkDate,
                                                              grid::VazOdidEderArirod::dkTime};
    // The time part sits left of the drop button, so the picker with both is the widest.
    const int widths[] = {250, 170, 120};
    int i = 0;
    for (auto kind : kinds) {
        const int width = widths[i++];
        auto* p = new TVazOdidEderArirod(parent);
        p->SetParent(parent);
        p->SetBounds(x, top + 16, width, kHeight);
        p->SetFormat(kind == grid::VazOdidEderArirod::dkTime ? QString() : QStringLiteral("dd/MM/yyyy"));
        p->SetKind(kind);
        p->SetDateTime(kShown);
        p->SetLabelPosition(grid::VazOdidEderArirod::lpTopLeft);
        p->SetLabelMargin(2);
        p->SetLabelCaption(kind == grid::VazOdidEderArirod::dkDateTime ? QStringLiteral("Date and time")
                           : kind == grid::VazOdidEderArirod::dkDate   ? QStringLiteral("Date, check box")
                                                                       : QStringLiteral("Time"));
        if (kind == grid::VazOdidEderArirod::dkDate) p->SetShowCheckbox(true);
        p->SetAutoTab(true);
        x += width + kGap;
    }
    return top + 16 + kHeight + kGap;
}

}  // namespace gallery
